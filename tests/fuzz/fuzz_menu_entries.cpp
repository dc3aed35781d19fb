// SPDX-License-Identifier: MIT
// Hostile menu descriptions (free text of the layout file): the editor's splitter gives one
// entry per comma-separated piece, each cut to the entry capacity, and never reads or writes
// outside the text and its piece buffer.
#include "editor/RepeatEditor.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size); // NUL-terminated copy
    const char* description = text.c_str();
    const std::size_t length = std::strlen(description);
    std::size_t pieces = 1;
    for (std::size_t i = 0; i < length; ++i)
        pieces += description[i] == ',';
    std::size_t entries = 0;
    forEachMenuEntry(description, [&entries](const char* entry) {
        if (std::strlen(entry) > std::size_t(kMaxMenuEntryLength) || std::strchr(entry, ','))
            std::abort();
        ++entries;
    });
    if (entries != pieces)
        std::abort();
    return 0;
}

// SPDX-License-Identifier: MIT
// The skin list reader on arbitrary file contents: at most 64 entries, names of at least two
// characters, every name terminated inside its field.
#include "core/SkinCatalogue.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::FILE* file = openInput(data, size);
    if (!file)
        return 0;
    auto catalogue = std::make_unique<SkinCatalogue>("/nonexistent/");
    catalogue->readSkinList(file);
    std::fclose(file);
    if (catalogue->skinCount < 0 || catalogue->skinCount > kMaxSkins)
        __builtin_trap();
    for (int i = 0; i < kMaxSkins; ++i)
        requireTerminated(catalogue->skinNames[i]);
    for (int i = 0; i < catalogue->skinCount; ++i) {
        if (std::strlen(catalogue->skinNames[i]) < 2)
            __builtin_trap();
    }
    return 0;
}

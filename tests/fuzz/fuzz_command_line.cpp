// SPDX-License-Identifier: MIT
// libFuzzer target: kestra-render's command line, arguments separated by NUL bytes. Any words are
// read or refused as a usage error; what is read keeps its ranges.
#include "host/CommandLine.h"
#include "host/RenderError.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments;
    const char* const end = reinterpret_cast<const char*>(data) + size;
    for (const char* word = reinterpret_cast<const char*>(data);; ++word) {
        const char* const stop = std::find(word, end, '\0');
        arguments.emplace_back(word, stop);
        if (stop == end)
            break;
        word = stop;
    }
    try {
        const RenderJob job = parseCommandLine(arguments, "Kestra.so");
        if (job.blockSize < 1 || job.blockSize > 65536)
            std::abort();
        for (const PadGesture& pad : job.pads)
            if (pad.x < 0.0f || pad.x > 1.0f || pad.y < 0.0f || pad.y > 1.0f || pad.endX < 0.0f ||
                pad.endX > 1.0f || pad.endY < 0.0f || pad.endY > 1.0f)
                std::abort();
        for (const NoteTrigger& note : job.notes)
            if (note.note < 0 || note.note > 127 || note.start.value < 0.0)
                std::abort();
    } catch (const UsageError&) {
    }
    return 0;
}

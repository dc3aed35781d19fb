// SPDX-License-Identifier: MIT
// libFuzzer target: kestra-render's command line, arguments separated by NUL bytes. Any words are
// read or refused as a usage error; what is read keeps its ranges.
#include "host/CommandLine.h"
#include "host/RenderError.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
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

// SPDX-License-Identifier: MIT
// setChunk with arbitrary content, then every parameter and program query and one block of
// audio through the loaded state. The first input byte chooses a program or bank chunk and
// whether the size is the right one; the rest is the chunk's content, repeated to its size.
#include "formats/vst2/RepeatEffect.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

intptr_t VSTCALLBACK fuzzHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion || opcode == audioMasterGetBlockSize ? 256 : 0;
}

RepeatEffect& effect() {
    static RepeatEffect* instance = [] {
        // No configuration folder, so no settings store: the fallback directory, no writes.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        auto* created = new RepeatEffect(fuzzHost);
        created->setBlockSize(256);
        return created;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    RepeatEffect& e = effect();
    const bool program = data[0] & 1;
    const bool exact = data[0] & 2;
    const int32_t wanted = program ? kProgramChunkSize : kBankChunkSize;
    const int32_t chunkSize = exact ? wanted : static_cast<int32_t>(size - 1);
    // The content repeated by doubling copies: a byte loop over a bank's 393 KB would take most
    // of the run's time under the coverage instrumentation.
    std::vector<uint8_t> chunk(static_cast<std::size_t>(chunkSize));
    const std::size_t pattern = std::min(size - 1, chunk.size());
    std::memcpy(chunk.data(), data + 1, pattern);
    for (std::size_t filled = pattern; filled < chunk.size(); filled *= 2)
        std::memcpy(chunk.data() + filled, chunk.data(), std::min(filled, chunk.size() - filled));
    const int32_t answer = e.setChunk(chunk.data(), chunkSize, program);
    if (answer != (chunkSize == wanted ? 1 : 0))
        __builtin_trap();

    // Buffers of exactly the sizes the interface promises, so an overrun is caught.
    for (int32_t i = -1; i <= kNumParams; ++i) {
        e.getParameter(i);
        char display[kVstMaxParamStrLen];
        e.getParameterDisplay(i, display);
        char label[kVstMaxParamStrLen];
        e.getParameterLabel(i, label);
        char name[kSlotNameSize];
        e.getParameterName(i, name);
    }
    char programName[kVstMaxProgNameLen];
    e.getProgramName(programName);
    for (int32_t p = -1; p <= kNumPrograms; ++p)
        e.getProgramNameIndexed(0, p, programName);
    void* live = nullptr;
    e.getChunk(&live, program);

    // The loaded values drive the engine: any float, NaN and infinity included.
    std::vector<float> left(256, 0.25f), right(256, -0.25f);
    float* buffers[2] = {left.data(), right.data()};
    e.processReplacing(buffers, buffers, 256);
    return 0;
}

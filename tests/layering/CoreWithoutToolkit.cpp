// SPDX-License-Identifier: MIT
// A program on the instance core alone renders a block: the core and the engine build and run
// with no toolkit, window system or drawing library (layering_CoreLinksNoToolkit reads what the
// program links).
#include "core/RepeatInstance.h"

#include <cstdio>
#include <vector>

int main() {
    RepeatInstance instance;
    if (!instance.isUsable())
        return 1;
    instance.setSampleRate(44100.0);
    instance.setBlockSize(256);
    std::vector<float> left(256, 0.25f), right(256, -0.25f);
    const float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {left.data(), right.data()};
    instance.queueMidi(0, 0x90, 50, 100);
    instance.process(inputs, outputs, 256, 120.0);
    std::printf("rendered %zu samples, held notes %d\n", left.size(),
                static_cast<int>(instance.engine().heldNotes()));
    return instance.engine().heldNotes() == 1 ? 0 : 1;
}

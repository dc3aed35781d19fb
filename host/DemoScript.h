// SPDX-License-Identifier: MIT
// The built-in demo: a synthesized drum loop and a script that shows what Kestra does: note
// repeats in the three repeat modes, pad repeats through both filters, and a reverse.
#pragma once

#include "host/AudioStream.h"
#include "host/RenderScript.h"

struct DemoScript {
    static constexpr int kSampleRate = 44100;
    static constexpr double kTempo = 120.0;
    static constexpr int kBars = 6;
    static constexpr int32_t kBlockSize = 512;

    StereoAudio input;
    RenderScript script;
};

DemoScript buildDemoScript();

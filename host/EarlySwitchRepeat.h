// SPDX-License-Identifier: MIT
// Switch repeats that start before one slice of input has been heard. A switch repeat freezes
// the slice just before the moment the Repeat switch turns on; turned on earlier than one slice
// into the input, part of that slice (all of it at the first sample) is the silence from before
// the input began, and the repeat plays it. Each such start comes back as a sentence for a
// warning.
#pragma once

#include "host/RenderScript.h"
#include "host/TempoMap.h"

#include <string>
#include <vector>

// The Kestra parameters a switch repeat takes its slice from, as VST 2 values.
struct SwitchRepeatControls {
    float mode = 0.0f;     // parameter 0: the entry / 128
    float position = 0.0f; // parameter 3
    float repeat = 0.0f;   // parameter 5: on at exactly 1
};

// start: the values when the render begins (after the presets and --set); changes: the render's
// timeline, in order. One sentence per switch repeat that starts too early.
std::vector<std::string> earlySwitchRepeats(SwitchRepeatControls start,
                                            const std::vector<TimedParameter>& changes,
                                            const TempoMap& tempo, int sampleRate);

// SPDX-License-Identifier: MIT
#include "host/EarlySwitchRepeat.h"

#include "engine/CaptureLoop.h"
#include "engine/MenuReading.h"

#include <cstdio>

namespace {

constexpr int32_t kModeParameter = 0;
// A menu's control value is its parameter value times this.
constexpr float kMenuScale = 128.0f;
constexpr float kSwitchOn = 1.0f;

// The slice the engine would freeze at sample `at` with these controls, in samples.
int32_t sliceAt(const SwitchRepeatControls& controls, int64_t at, const TempoMap& tempo,
                int sampleRate) {
    const double seconds = static_cast<double>(at) / sampleRate;
    return CaptureLoop::candidateLength(
        repeatModeOf(controls.mode * kMenuScale), controls.position, sampleRate,
        static_cast<float>(tempo.tempoAtSeconds(seconds)), kCaptureLength / 2);
}

std::string warning(int64_t at, int32_t slice, int sampleRate) {
    const auto seconds = [sampleRate](int64_t samples) {
        return static_cast<double>(samples) / sampleRate;
    };
    char text[240];
    std::snprintf(text, sizeof text,
                  "a switch repeat (the Repeat switch or a pad press) starts at %.3f s, before "
                  "one slice (%.3f s) of input has been heard: its first %.3f s are the silence "
                  "before the input",
                  seconds(at), seconds(slice), seconds(slice - at));
    std::string sentence = text;
    if (at == 0)
        sentence += "; the switch is on from the start (the program or --set 5=1): --set 5=0 "
                    "and a later --pad or notes play the slice";
    return sentence;
}

} // namespace

std::vector<std::string> earlySwitchRepeats(SwitchRepeatControls start,
                                            const std::vector<TimedParameter>& changes,
                                            const TempoMap& tempo, int sampleRate) {
    std::vector<std::string> found;
    SwitchRepeatControls controls = start;
    bool wasOn = false;
    std::size_t next = 0;
    // The changes at one sample reach the engine together, before it fixes the slice length.
    for (int64_t at = 0;; at = changes[next].sample) {
        for (; next < changes.size() && changes[next].sample <= at; ++next) {
            const TimedParameter& change = changes[next];
            if (change.index == kModeParameter)
                controls.mode = change.value;
            else if (change.index == kPadPositionParameter)
                controls.position = change.value;
            else if (change.index == kPadRepeatParameter)
                controls.repeat = change.value;
        }
        const bool on = controls.repeat == kSwitchOn;
        if (on && !wasOn) {
            const int32_t slice = sliceAt(controls, at, tempo, sampleRate);
            if (at < slice)
                found.push_back(warning(at, slice, sampleRate));
        }
        wasOn = on;
        if (next == changes.size())
            return found;
    }
}

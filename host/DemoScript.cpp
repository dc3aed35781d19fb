// SPDX-License-Identifier: MIT
#include "host/DemoScript.h"
#include "plugin/ParameterFacts.h"

#include "host/DrumLoop.h"

#include <cmath>

namespace {

constexpr int32_t kModeParameter = 0;
constexpr int32_t kFilterParameter = 7;
constexpr int32_t kResonanceParameter = 9;
constexpr float kDivisions = 0.0f;
constexpr float kFine = menuEntryParameterValue(1);
constexpr float kPitched = menuEntryParameterValue(2);
constexpr float kFilterOff = 0.0f;
constexpr float kLowPass = menuEntryParameterValue(1);
constexpr float kHighPass = menuEntryParameterValue(2);

int64_t sampleAtBeat(double beat) {
    return std::llround(beat * 60.0 / DemoScript::kTempo * DemoScript::kSampleRate);
}

void note(RenderScript& script, int number, double from, double to, const char* label) {
    script.addNote(number, sampleAtBeat(from), sampleAtBeat(to));
    script.addRegion({sampleAtBeat(from), sampleAtBeat(to), label});
}

void pad(RenderScript& script, float x, float y, bool reverse, double from, double to,
         const char* label) {
    PadGesture gesture;
    gesture.x = x;
    gesture.y = y;
    gesture.reverse = reverse;
    script.addPadGesture(gesture, sampleAtBeat(from), sampleAtBeat(to), DemoScript::kBlockSize);
    script.addRegion({sampleAtBeat(from), sampleAtBeat(to), label});
}

void parameter(RenderScript& script, double beat, int32_t index, float value) {
    script.addParameter(sampleAtBeat(beat), index, value);
}

} // namespace

DemoScript buildDemoScript() {
    DemoScript demo;
    demo.input = synthesizeDrumLoop(DemoScript::kSampleRate, DemoScript::kTempo, DemoScript::kBars);
    RenderScript& s = demo.script;

    // A repeat replays what was heard just before the note, so each note starts one slice
    // length after a beat: every beat of the loop has a kick or a snare, and the slice begins
    // with that hit.
    // Bar 1 plays dry. Bar 2: beat divisions, notes 48..54 choose 1/4 to 4 beats.
    parameter(s, 0, kModeParameter, kDivisions);
    parameter(s, 0, kFilterParameter, kFilterOff);
    note(s, 50, 5.0, 6.0, "1 beat");
    note(s, 49, 6.5, 7.0, "1/2");
    note(s, 48, 7.25, 8.0, "1/4");

    // Bar 3: fine divisions, 1/16 to 4 beats.
    parameter(s, 8, kModeParameter, kFine);
    note(s, 51, 8.5, 9.5, "fine 1/2");
    note(s, 49, 10.125, 11.0, "fine 1/8");
    note(s, 48, 11.0625, 12.0, "fine 1/16");

    // Bar 4: pitched repeats, notes 0..100 give 20 to 320 Hz (slices of 1/40 s to 1/320 s).
    parameter(s, 12, kModeParameter, kPitched);
    note(s, 25, 13.05, 14.0, "40 Hz");
    note(s, 50, 14.025, 15.0, "80 Hz");
    note(s, 75, 15.0125, 16.0, "160 Hz");

    // Bar 5: the XY pad through the low-pass, then the high-pass filter.
    parameter(s, 16, kModeParameter, kDivisions);
    parameter(s, 16, kFilterParameter, kLowPass);
    parameter(s, 16, kResonanceParameter, 0.6f);
    pad(s, 0.4f, 0.55f, false, 17.0, 18.5, "pad low-pass");
    parameter(s, 18.5, kFilterParameter, kHighPass);
    pad(s, 0.2f, 0.35f, false, 19.0, 20.0, "pad high-pass");

    // Bar 6: the pad's right button plays the slice backwards.
    parameter(s, 20, kFilterParameter, kFilterOff);
    pad(s, 0.6f, 0.0f, true, 21.0, 23.0, "pad reverse");
    s.finish();
    return demo;
}

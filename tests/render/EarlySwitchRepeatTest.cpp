// SPDX-License-Identifier: MIT
// Switch repeats that start before one slice of input has been heard are named; those that start
// later, and a switch that stays on, are not. At 44100 Hz and 120 BPM a beat is 22050 samples:
// position 0 is a quarter beat (5512 samples), position 0.5 one and a half beats (33075); the
// pitched mode's position 0 is 20 Hz (2205 samples).
#include "host/EarlySwitchRepeat.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 44100;
constexpr float kPitched = 2.0f / 128.0f;

TEST(EarlySwitchRepeat, NamesEachStartBeforeOneSlice) {
    const struct Case {
        const char* what;
        SwitchRepeatControls start;
        std::vector<TimedParameter> changes;
        double bpm;
        std::vector<const char*> starts; // the "starts at" times named, in order
    } cases[] = {
        {"on from the start", {0.0f, 0.0f, 1.0f}, {}, 120.0, {"0.000 s"}},
        {"off throughout", {0.0f, 0.0f, 0.0f}, {}, 120.0, {}},
        {"on just before a quarter beat", {}, {{5511, 5, 1.0f}}, 120.0, {"0.125 s"}},
        {"on at a quarter beat", {}, {{5512, 5, 1.0f}}, 120.0, {}},
        {"the position set with the switch counts",
         {},
         {{22050, 5, 1.0f}, {22050, 3, 0.5f}},
         120.0,
         {"0.500 s"}},
        {"a slower tempo makes the slice longer", {}, {{5512, 5, 1.0f}}, 60.0, {"0.125 s"}},
        {"pitched: 20 Hz after 2205 samples", {kPitched, 0.0f, 0.0f}, {{2205, 5, 1.0f}}, 120.0, {}},
        {"pitched: 20 Hz before", {kPitched, 0.0f, 0.0f}, {{2000, 5, 1.0f}}, 120.0, {"0.045 s"}},
        {"a switch already on is no new start",
         {0.0f, 0.0f, 1.0f},
         {{100, 5, 1.0f}},
         120.0,
         {"0.000 s"}},
        {"off and on again: each start is judged",
         {},
         {{100, 5, 1.0f}, {200, 5, 0.0f}, {300, 5, 1.0f}, {9000, 5, 0.0f}, {9100, 5, 1.0f}},
         120.0,
         {"0.002 s", "0.007 s"}},
        {"between 0 and 1 the switch is off", {}, {{100, 5, 0.5f}}, 120.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> found =
            earlySwitchRepeats(c.start, c.changes, TempoMap(c.bpm), kRate);
        ASSERT_EQ(found.size(), c.starts.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_NE(found[i].find(std::string("starts at ") + c.starts[i]), std::string::npos)
                << found[i];
    }
}

} // namespace

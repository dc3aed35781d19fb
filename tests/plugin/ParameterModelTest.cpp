// SPDX-License-Identifier: MIT
// The one parameter model every format reads: kinds, steps and flags; the conversions between
// internal, plain and normalised values; texts both ways, the same rule for every value.
#include "tests/plugin/LayoutInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

enum : int32_t {
    kMode = 0,
    kPad = 1,
    kSpare1 = 2,
    kPosition = 3,
    kCutoff = 4,
    kRepeat = 5,
    kReverse = 6,
    kFilter = 7,
    kSpare2 = 8,
    kResonance = 9
};

class ParameterModelTest : public LayoutInstanceTest {
protected:
    std::string text(int32_t index, float value, std::size_t size = 64) const {
        char buffer[64] = "untouched";
        model.text(index, value, buffer, size);
        return buffer;
    }
};

TEST_F(ParameterModelTest, KindsStepsAndFlags) {
    const struct {
        int32_t index;
        ParameterKind kind;
        int32_t steps;
        bool automatable, hidden, readOnly, onGui;
    } cases[] = {
        {kMode, ParameterKind::Menu, 2, true, false, false, true},
        {kPad, ParameterKind::Continuous, 0, true, false, false, false},
        {kSpare1, ParameterKind::Continuous, 0, false, true, true, false},
        {kPosition, ParameterKind::Continuous, 0, true, false, false, true},
        {kRepeat, ParameterKind::Switch, 1, true, false, false, true},
        {kReverse, ParameterKind::Switch, 1, true, false, false, true},
        {kFilter, ParameterKind::Menu, 2, true, false, false, true},
        {kSpare2, ParameterKind::Continuous, 0, false, true, true, false},
        {kResonance, ParameterKind::Continuous, 0, true, false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model.kind(c.index), c.kind) << c.index;
        EXPECT_EQ(model.stepCount(c.index), c.steps) << c.index;
        const ParameterFlags flags = model.flags(c.index);
        EXPECT_EQ(flags.automatable, c.automatable) << c.index;
        EXPECT_EQ(flags.hidden, c.hidden) << c.index;
        EXPECT_EQ(flags.readOnly, c.readOnly) << c.index;
        EXPECT_EQ(flags.onGui, c.onGui) << c.index;
        EXPECT_EQ(model.defaultValue(c.index), 0.0f) << c.index;
    }
}

// Host values of every kind map to the internal value the engine plays, and back to the same
// host value; the host's rounded 1/128 (0.007812) is entry 1 in every direction.
TEST_F(ParameterModelTest, InternalPlainAndNormalisedValues) {
    const struct {
        int32_t index;
        double plain;
        double normalized;
        float internal;
    } cases[] = {
        {kMode, 0, 0.0, 0.0f},          {kMode, 1, 0.5, 1.0f / 128}, {kMode, 2, 1.0, 2.0f / 128},
        {kFilter, 1, 0.5, 1.0f / 128},  {kRepeat, 0, 0.0, 0.0f},     {kRepeat, 1, 1.0, 1.0f},
        {kPosition, 0.25, 0.25, 0.25f}, {kCutoff, 1, 1.0, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model.internalOfPlain(c.index, c.plain), c.internal) << c.index << " " << c.plain;
        EXPECT_EQ(model.internalOfNormalized(c.index, c.normalized), c.internal) << c.index;
        EXPECT_EQ(model.plainOf(c.index, c.internal), c.plain) << c.index;
        EXPECT_EQ(model.normalizedOf(c.index, c.internal), c.normalized) << c.index;
    }
    // Between steps: the nearer one, halfway up, as VST 3 rounds; a switch at 0.7 is on in
    // every format.
    EXPECT_EQ(model.internalOfPlain(kRepeat, 0.7), 1.0f);
    EXPECT_EQ(model.internalOfNormalized(kRepeat, 0.7), 1.0f);
    EXPECT_EQ(model.internalOfPlain(kRepeat, 0.3), 0.0f);
    EXPECT_EQ(model.internalOfPlain(kMode, 1.4), 1.0f / 128);
    EXPECT_EQ(model.internalOfPlain(kMode, 1.5), 2.0f / 128);
    EXPECT_EQ(model.internalOfNormalized(kMode, 0.7), 1.0f / 128);
    // Out of range and not a number: clamped, and 0.
    EXPECT_EQ(model.internalOfPlain(kMode, 7), 2.0f / 128);
    EXPECT_EQ(model.internalOfPlain(kPosition, -3), 0.0f);
    EXPECT_EQ(model.internalOfPlain(kPosition, NAN), 0.0f);
    EXPECT_EQ(model.internalOfNormalized(kCutoff, INFINITY), 0.0f);
    // A host's rounded menu values.
    EXPECT_EQ(model.plainOf(kFilter, 0.007812f), 1.0);
    EXPECT_EQ(model.plainOf(kMode, 0.015625f), 2.0);
    EXPECT_EQ(model.normalizedOf(kFilter, 0.007812f), 0.5);
    // A switch between its positions acts as neither; hosts see it off.
    EXPECT_EQ(model.plainOf(kRepeat, 0.5f), 0.0);
}

TEST_F(ParameterModelTest, TextsOfValues) {
    const struct {
        int32_t index;
        float value;
        const char* full;
        const char* eightBytes;
    } cases[] = {
        {kMode, 0.0f, "Beats", "Beats"},
        {kMode, 1.0f / 128, "Fine", "Fine"},
        {kMode, 0.012f, "Fine", "Fine"},
        {kFilter, 0.007812f, "Low-pass", "Lo-pass"},
        {kFilter, 2.0f / 128, "High-pass", "Hi-pass"},
        {kFilter, 0.0039f, "", ""},
        {kRepeat, 1.0f, "On", "On"},
        {kRepeat, 0.0f, "Off", "Off"},
        {kRepeat, 0.5f, "0.50000", "0.50000"},
        {kReverse, 0.5f, "Off", "Off"},
        {kPosition, 0.25f, "0.25000", "0.25000"},
        {kResonance, 1.0f, "1.00000", "1.00000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.index, c.value), c.full) << c.index << " " << c.value;
        EXPECT_EQ(text(c.index, c.value, 8), c.eightBytes) << c.index << " " << c.value;
    }
    EXPECT_EQ(text(10, 0.0f), "untouched");
    EXPECT_EQ(text(-1, 0.0f), "untouched");
}

TEST_F(ParameterModelTest, ValuesOfTexts) {
    const struct {
        int32_t index;
        const char* text;
        TextReading reading;
        float value;
    } cases[] = {
        {kFilter, "Low-pass", TextReading::Read, 1.0f / 128},
        {kFilter, "low-pass", TextReading::Read, 1.0f / 128},
        {kFilter, "  HIGH-PASS ", TextReading::Read, 2.0f / 128},
        {kFilter, "1", TextReading::Read, 1.0f / 128},
        {kFilter, "2.5", TextReading::OutOfRange, 0.0f},
        {kFilter, "3", TextReading::OutOfRange, 0.0f},
        {kFilter, "Band-pass", TextReading::NotAValue, 0.0f},
        {kMode, "Pitched", TextReading::Read, 2.0f / 128},
        {kRepeat, "On", TextReading::Read, 1.0f},
        {kRepeat, "on", TextReading::Read, 1.0f},
        {kRepeat, "OFF", TextReading::Read, 0.0f},
        {kRepeat, "1", TextReading::Read, 1.0f},
        {kRepeat, "0.7", TextReading::OutOfRange, 0.0f},
        {kPosition, "0.5", TextReading::Read, 0.5f},
        {kPosition, " 0.25 ", TextReading::Read, 0.25f},
        {kPosition, "2", TextReading::Read, 1.0f},
        {kPosition, "0.5abc", TextReading::NotAValue, 0.0f},
        {kPosition, "0.5 dB", TextReading::NotAValue, 0.0f},
        {kPosition, "nan", TextReading::NotAValue, 0.0f},
        {kPosition, "   ", TextReading::Empty, 0.0f},
        {10, "0.5", TextReading::NoParameter, 0.0f},
    };
    for (const auto& c : cases) {
        float value = -1.0f;
        EXPECT_EQ(model.read(c.index, c.text, &value), c.reading) << c.index << " '" << c.text;
        if (c.reading == TextReading::Read) {
            EXPECT_EQ(value, c.value) << c.index << " '" << c.text;
        }
    }
    float value = 0.0f;
    EXPECT_EQ(model.read(kPosition, nullptr, &value), TextReading::NotAValue);
}

// Every text a value shows reads back as that value.
TEST_F(ParameterModelTest, EveryShownTextReadsBack) {
    for (int32_t index = 0; index < ParameterModel::count(); ++index) {
        const int32_t steps = model.stepCount(index);
        const int32_t points = steps > 0 ? steps + 1 : 11;
        for (int32_t k = 0; k < points; ++k) {
            const float value = model.internalOfPlain(index, steps > 0 ? k : k / 10.0);
            float back = -1.0f;
            ASSERT_EQ(model.read(index, text(index, value).c_str(), &back), TextReading::Read)
                << index << " " << text(index, value);
            EXPECT_FLOAT_EQ(back, value) << index;
        }
    }
}

} // namespace

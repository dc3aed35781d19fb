// SPDX-License-Identifier: MIT
#include "engine/RepeatEngine.h"

#include "engine/DenormalGuard.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr int32_t kBlock = 256;

class RepeatEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.reset();
        engine.setBuffers(kBlock);
    }

    void setSlot(EngineInput input, float value) { engine.inputs().set(input, value); }

    // Renders the same samples on both channels and answers the left output, checking that the
    // two channels agree.
    std::vector<float> render(std::vector<float> samples) {
        std::vector<float> right = samples;
        const auto count = static_cast<int32_t>(samples.size());
        engine.render(count, samples.data(), right.data());
        EXPECT_EQ(samples, right) << "both channels repeat and filter alike";
        return samples;
    }
    std::vector<float> renderConstant(float value, int32_t count = kBlock) {
        return render(std::vector<float>(static_cast<std::size_t>(count), value));
    }
    // Records a ramp block and reports whether the output is the dry input.
    bool rendersDry() {
        const std::vector<float> input = ramp(kBlock, 1000.0f);
        return render(input) == input;
    }
    // Fills more than a quarter-beat slice with a constant, so a repeat that starts now plays it.
    void recordConstant(float value) {
        for (int32_t recorded = 0; recorded <= 5512; recorded += kBlock)
            renderConstant(value);
    }
    void switchOn(float position, float filterType) {
        setSlot(EngineInput::Position, position);
        setSlot(EngineInput::FilterType, filterType);
        setSlot(EngineInput::Repeat, 1.0f);
    }

    RepeatEngine engine; // inputs at 44100 Hz and 120 beats per minute
};

TEST_F(RepeatEngineTest, StartsIdleAndRendersDry) {
    EXPECT_TRUE(engine.hasBuffers());
    EXPECT_EQ(engine.heldNotes(), 0);
    EXPECT_FALSE(engine.controlRepeatActive());
    EXPECT_TRUE(rendersDry());
    EXPECT_EQ(engine.leftLoop().writeIndex(), kBlock) << "idle still records";
}

TEST(RepeatEngineRefusal, CountsOutsideOneToBlockSizeLeaveTheBuffersAlone) {
    const struct {
        const char* what;
        int32_t blockSize; // 0: no setBuffers call
        int32_t count;
    } cases[] = {
        {"before setBuffers", 0, 64},
        {"count 0", 256, 0},
        {"negative count", 256, -1},
        {"above the block size", 256, 257},
        {"above a smaller block size", 64, 65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RepeatEngine engine;
        if (c.blockSize > 0)
            engine.setBuffers(c.blockSize);
        engine.noteOn(50);
        std::vector<float> left(300, 0.25f), right(300, -0.25f);
        engine.render(c.count, left.data(), right.data());
        EXPECT_EQ(left, std::vector<float>(300, 0.25f));
        EXPECT_EQ(right, std::vector<float>(300, -0.25f));
        EXPECT_EQ(engine.leftLoop().writeIndex(), 0) << "nothing recorded";
    }
}

TEST(RepeatEngineRefusal, EngineWithoutCaptureBuffersRendersDry) {
    RepeatEngine engine(1);
    engine.setBuffers(kBlock);
    EXPECT_FALSE(engine.hasBuffers());
    engine.noteOn(50);
    engine.inputs().set(EngineInput::Repeat, 1.0f);
    engine.inputs().set(EngineInput::FilterType, 1.0f);
    std::vector<float> left = ramp(kBlock, 1.0f), right = ramp(kBlock, -500.0f);
    engine.render(kBlock, left.data(), right.data());
    EXPECT_EQ(left, ramp(kBlock, 1.0f));
    EXPECT_EQ(right, ramp(kBlock, -500.0f));
}

TEST(RepeatEngineFreshInputs, ReadEveryInputAsZero) {
    RepeatEngine engine;
    engine.setBuffers(kBlock);
    engine.noteOn(50);
    std::vector<float> left(kBlock, 1.0f), right(kBlock, 1.0f);
    engine.render(kBlock, left.data(), right.data());
    EXPECT_FALSE(engine.controlRepeatActive());
    EXPECT_EQ(engine.leftLoop().sliceLength(), 22050) << "mode 0, note 50: one beat";
    EXPECT_EQ(left[0], 0.0f) << "repeating the silence recorded before the note";
}

struct NoteCase {
    const char* what;
    float modeSlot;
    int32_t note;
    int32_t sliceLength; // 0: no repeat
};

TEST_F(RepeatEngineTest, NotesSelectSlicesInEachMode) {
    const NoteCase cases[] = {
        {"48: 1/4 beat", 0.0f, 48, 5512},
        {"49: 1/2 beat", 0.0f, 49, 11025},
        {"50: 1 beat", 0.0f, 50, 22050},
        {"51: 1.5 beats", 0.0f, 51, 33075},
        {"52: 2 beats", 0.0f, 52, 44100},
        {"53: 3 beats", 0.0f, 53, 66150},
        {"54: 4 beats", 0.0f, 54, 88200},
        {"47: below the range", 0.0f, 47, 0},
        {"55: above the range", 0.0f, 55, 0},
        {"fine 48: 1/16 beat", 1.0f, 48, 1378},
        {"fine 53: 2 beats", 1.0f, 53, 44100},
        {"pitched 0: 20 Hz", 2.0f, 0, 2205},
        {"pitched 100: 320 Hz", 2.0f, 100, 137},
        {"pitched 101: above the range", 2.0f, 101, 0},
        {"pitched 50: 80 Hz", 2.0f, 50, 551},
        {"1.9 is beat mode for notes, fine mode for the slice", 1.9f, 48, 1378},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine.reset();
        setSlot(EngineInput::RepeatMode, c.modeSlot);
        engine.noteOn(c.note);
        EXPECT_EQ(engine.heldNotes(), 1);
        const bool dry = rendersDry();
        EXPECT_EQ(engine.leftLoop().isActive(), c.sliceLength > 0);
        EXPECT_EQ(dry, c.sliceLength == 0);
        if (c.sliceLength > 0) {
            EXPECT_EQ(engine.leftLoop().sliceLength(), c.sliceLength);
            EXPECT_EQ(engine.rightLoop().sliceLength(), c.sliceLength);
        }
        engine.noteOff();
    }
}

TEST_F(RepeatEngineTest, OutOfRangeNoteIsCountedAndBlocksTheNextStart) {
    engine.noteOn(60);
    engine.noteOn(50);
    EXPECT_EQ(engine.heldNotes(), 2);
    EXPECT_TRUE(rendersDry()) << "note 50 is not the first held note";
    engine.noteOff();
    EXPECT_TRUE(rendersDry());
    engine.noteOff();
    engine.noteOn(50);
    EXPECT_FALSE(rendersDry());
}

TEST_F(RepeatEngineTest, SecondNoteSteersAndTheLastReleaseStops) {
    engine.noteOn(50);
    rendersDry();
    engine.noteOn(48);
    EXPECT_EQ(engine.leftLoop().position(), 0.0f);
    EXPECT_FALSE(rendersDry());
    EXPECT_EQ(engine.leftLoop().anchor(), 0) << "not restarted";
    engine.noteOff();
    for (int i = 0; i < 44; ++i) // complete the slice: it then shrinks to the second note's row
        EXPECT_FALSE(rendersDry());
    EXPECT_EQ(engine.leftLoop().sliceLength(), 5512);
    engine.noteOff();
    EXPECT_TRUE(rendersDry());
    EXPECT_EQ(engine.heldNotes(), 0);
}

TEST_F(RepeatEngineTest, MoreNoteOffsThanNoteOnsAreForgotten) {
    engine.noteOff();
    engine.noteOff();
    EXPECT_EQ(engine.heldNotes(), 0);
    engine.noteOn(50);
    EXPECT_EQ(engine.heldNotes(), 1);
    EXPECT_FALSE(rendersDry());
}

TEST_F(RepeatEngineTest, NoteRepeatIsUnfilteredAndEndsOnTheNextSample) {
    setSlot(EngineInput::FilterType, 1.0f);
    renderConstant(0.5f);
    engine.noteOn(48);
    // The quarter-beat slice: 5256 unrecorded zeros, then the block of 0.5 at its end.
    const std::vector<float> out = renderConstant(-1.0f);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(engine.leftFilter().low(), 0.0f) << "no filter in a note repeat";
    engine.noteOff();
    EXPECT_TRUE(rendersDry());
}

TEST_F(RepeatEngineTest, SwitchRepeatFollowsPositionDirectionAndCutoff) {
    setSlot(EngineInput::Cutoff, 0.5f);
    setSlot(EngineInput::Resonance, 0.0f);
    switchOn(0.4f, 1.0f);
    EXPECT_FALSE(rendersDry());
    EXPECT_TRUE(engine.controlRepeatActive());
    EXPECT_EQ(engine.heldNotes(), 0);
    EXPECT_EQ(engine.leftLoop().sliceLength(), 22050);
    EXPECT_EQ(engine.leftLoop().direction(), 1);
    EXPECT_NEAR(engine.leftFilter().f(), 0.18447993, 2e-7);
    EXPECT_NEAR(engine.leftFilter().q(), 0.87531735, 2e-7);

    setSlot(EngineInput::Position, 0.0f);
    setSlot(EngineInput::Reverse, 1.0f);
    setSlot(EngineInput::Cutoff, 1.0f); // pad at the bottom: 60 Hz
    rendersDry();
    EXPECT_EQ(engine.leftLoop().position(), 0.0f);
    EXPECT_EQ(engine.rightLoop().direction(), -1);
    EXPECT_EQ(engine.leftLoop().direction(), -1);
    EXPECT_NEAR(engine.rightFilter().f(), 0.0042742725, 2e-7);
    EXPECT_EQ(engine.leftLoop().anchor(), 0) << "the repeat runs on, not restarted";

    setSlot(EngineInput::Reverse, 0.5f);
    rendersDry();
    EXPECT_EQ(engine.leftLoop().direction(), 1) << "only exactly 1.0 reverses";
}

TEST_F(RepeatEngineTest, HighPassScalesTheCutoffArgument) {
    setSlot(EngineInput::Cutoff, 0.0f);
    switchOn(0.4f, 2.0f);
    rendersDry();
    // v = 0.8: 440 * 2^((sqrt(0.8) * 100 - 40) / 12), about 7650 Hz.
    const double hz = 440.0 * std::pow(2.0, (std::sqrt(0.8) * 100.0 - 40.0) / 12.0);
    EXPECT_NEAR(hz, 7650.0, 5.0);
    EXPECT_NEAR(engine.leftFilter().f(), 2.0 * std::sin(std::numbers::pi * hz / 88200.0), 2e-7);
}

TEST_F(RepeatEngineTest, SwitchValuesOtherThanZeroAndOneChangeNothing) {
    setSlot(EngineInput::Repeat, 0.5f);
    EXPECT_TRUE(rendersDry());
    EXPECT_FALSE(engine.controlRepeatActive());

    recordConstant(0.5f);
    setSlot(EngineInput::Cutoff, 0.2f);
    switchOn(0.0f, 1.0f);
    rendersDry();
    const float f = engine.leftFilter().f();
    setSlot(EngineInput::Repeat, 0.5f);
    setSlot(EngineInput::Position, 0.4f);
    setSlot(EngineInput::Reverse, 1.0f);
    setSlot(EngineInput::Cutoff, 0.9f);
    EXPECT_FALSE(rendersDry());
    EXPECT_TRUE(engine.controlRepeatActive());
    EXPECT_EQ(engine.leftLoop().position(), 0.0f);
    EXPECT_EQ(engine.leftLoop().direction(), 1);
    EXPECT_EQ(engine.leftFilter().f(), f);
    EXPECT_NE(engine.leftFilter().low(), 0.0f) << "the filter keeps running";
}

TEST_F(RepeatEngineTest, SwitchOffStopsClearsAndKeepsHeldNotes) {
    recordConstant(0.5f);
    engine.noteOn(60); // counted, out of range
    switchOn(0.0f, 1.0f);
    renderConstant(0.5f);
    ASSERT_NE(engine.leftFilter().band(), 0.0f);
    setSlot(EngineInput::Repeat, 0.0f);
    EXPECT_TRUE(rendersDry());
    EXPECT_FALSE(engine.controlRepeatActive());
    EXPECT_FALSE(engine.leftLoop().isActive());
    EXPECT_EQ(engine.leftFilter().low(), 0.0f);
    EXPECT_EQ(engine.rightFilter().band(), 0.0f);
    EXPECT_EQ(engine.heldNotes(), 1);
}

TEST_F(RepeatEngineTest, SwitchReplacesARunningNoteRepeat) {
    engine.noteOn(50);
    rendersDry();
    rendersDry();
    switchOn(0.0f, 0.0f);
    rendersDry();
    EXPECT_EQ(engine.leftLoop().anchor(), 2 * kBlock) << "restarted at the switch";
    EXPECT_EQ(engine.leftLoop().sliceLength(), 5512) << "at the switch's position";
}

TEST_F(RepeatEngineTest, NoteOnWithinASwitchRepeatRestartsAtTheSwitchPosition) {
    switchOn(0.0f, 0.0f);
    rendersDry();
    engine.noteOn(54);
    EXPECT_EQ(engine.leftLoop().position(), 1.0f);
    rendersDry();
    EXPECT_EQ(engine.leftLoop().anchor(), kBlock);
    EXPECT_EQ(engine.leftLoop().position(), 0.0f) << "the render takes slot 3 back";
    EXPECT_EQ(engine.leftLoop().sliceLength(), 5512);
}

// Within a switch repeat, the last note-off and a reset both stop the loops but leave the
// switch repeat on: the filter then runs on the dry input. A DC input shows it: the high-pass
// takes it to zero.
TEST_F(RepeatEngineTest, StoppedLoopsInASwitchRepeatGiveTheFilteredDryInput) {
    for (bool byReset : {false, true}) {
        SCOPED_TRACE(byReset ? "reset" : "note-off");
        setSlot(EngineInput::Repeat, 0.0f);
        rendersDry();
        engine.noteOn(50);
        switchOn(0.4f, 2.0f);
        renderConstant(0.0f);
        if (byReset)
            engine.reset();
        else
            engine.noteOff();
        EXPECT_TRUE(engine.controlRepeatActive());
        EXPECT_FALSE(engine.leftLoop().isActive());
        EXPECT_EQ(engine.heldNotes(), 0);
        std::vector<float> out;
        for (int i = 0; i < 20; ++i)
            out = renderConstant(0.5f);
        EXPECT_NEAR(out.back(), 0.0f, 1e-4f);
        setSlot(EngineInput::FilterType, 0.0f);
        EXPECT_EQ(renderConstant(0.5f), std::vector<float>(kBlock, 0.5f)) << "no filter: dry";
    }
}

// Low-pass to high-pass mid-repeat: the engine's output equals one filter that was never
// cleared, switched from the low tap to the high tap with the cutoff scaled by 0.8. The loops
// are stopped (reset) so the filter's input is the known dry signal.
TEST_F(RepeatEngineTest, FilterTypeChangeKeepsTheFilterState) {
    setSlot(EngineInput::Cutoff, 0.3f);
    setSlot(EngineInput::Resonance, 0.8f);
    switchOn(0.4f, 1.0f);
    renderConstant(0.0f); // repeats unrecorded silence: the filter state stays zero
    engine.reset();

    SvfFilter reference;
    Noise noise(3);
    std::vector<float> input(kBlock);
    for (int block = 0; block < 8; ++block) {
        if (block == 4)
            setSlot(EngineInput::FilterType, 2.0f);
        for (float& sample : input)
            sample = noise.next();
        std::vector<float> expected = input;
        const double cutoff = 1.0 - static_cast<double>(0.3f);
        if (block < 4) {
            reference.setParams(static_cast<float>(cutoff), 0.8f, 44100);
            reference.processLowPass(expected.data(), kBlock);
        } else {
            reference.setParams(static_cast<float>(cutoff * 0.8), 0.8f, 44100);
            reference.processHighPass(expected.data(), kBlock);
        }
        EXPECT_EQ(render(input), expected) << "block " << block;
    }
}

TEST_F(RepeatEngineTest, ChannelsStaySeparate) {
    std::vector<float> left = ramp(kBlock, 1.0f), right = ramp(kBlock, -1000.0f);
    engine.render(kBlock, left.data(), right.data());
    engine.noteOn(48);
    setSlot(EngineInput::RepeatMode, 2.0f);
    for (int i = 0; i < 4; ++i) {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        engine.render(kBlock, left.data(), right.data());
    }
    // Beat mode at the note (position 0), pitched at the render: 2205 samples, the ramps' ends.
    for (int32_t i = 0; i < kBlock; ++i) {
        EXPECT_EQ(engine.leftLoop().slice()[2205 - kBlock + i], 1.0f + i);
        EXPECT_EQ(engine.rightLoop().slice()[2205 - kBlock + i], -1000.0f + i);
    }
}

TEST_F(RepeatEngineTest, TheFourCaptureBuffersLieApart) {
    const CaptureLoop* loops[] = {&engine.leftLoop(), &engine.rightLoop()};
    std::vector<std::pair<const float*, const float*>> spans;
    for (const CaptureLoop* loop : loops) {
        ASSERT_EQ(loop->capacity(), kCaptureLength);
        spans.emplace_back(loop->ring(), loop->ring() + kCaptureLength);
        spans.emplace_back(loop->slice(), loop->slice() + kCaptureLength / 2);
    }
    const std::less<const float*> before;
    std::sort(spans.begin(), spans.end(),
              [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_FALSE(before(spans[i].first, spans[i - 1].second)) << i;
}

TEST_F(RepeatEngineTest, ModeSlotIsTruncatedAtEveryRender) {
    const struct {
        float value;
        int32_t mode;
    } cases[] = {{0.0f, 0},  {1.0f, 1},   {1.99f, 1},          {2.0f, 2},  {2.5f, 2},
                 {-0.5f, 0}, {64.0f, 64}, {std::nanf(""), -1}, {1e30f, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        setSlot(EngineInput::RepeatMode, c.value);
        rendersDry();
        EXPECT_EQ(engine.leftLoop().mode(), c.mode);
        EXPECT_EQ(engine.rightLoop().mode(), c.mode);
    }
}

bool isSubnormal(float value) {
    return std::fpclassify(value) == FP_SUBNORMAL;
}

// A full-scale burst into a resonant filter, then a long silent tail: the tail decays through
// the range where floats turn subnormal, and none may be left in the output or the state.
TEST_F(RepeatEngineTest, SilentTailLeavesNoSubnormals) {
    for (float filterType : {1.0f, 2.0f}) {
        SCOPED_TRACE(filterType);
        setSlot(EngineInput::Repeat, 0.0f);
        rendersDry();
        setSlot(EngineInput::Cutoff, 0.2f);
        setSlot(EngineInput::Resonance, 0.3f);
        switchOn(0.4f, filterType);
        rendersDry();
        engine.reset(); // filtered dry input from here on
        std::vector<float> burst(kBlock);
        for (int32_t i = 0; i < kBlock; ++i)
            burst[i] = i % 2 ? 1.0f : -1.0f;
        render(burst);
        int32_t subnormals = 0;
        for (int block = 0; block < 2000; ++block) {
            for (float sample : renderConstant(0.0f))
                subnormals += isSubnormal(sample);
            subnormals += isSubnormal(engine.leftFilter().low());
            subnormals += isSubnormal(engine.leftFilter().band());
        }
        EXPECT_EQ(subnormals, 0);
        EXPECT_EQ(engine.leftFilter().low(), 0.0f) << "the tail has died out";
    }
}

#if defined(KESTRA_HAS_MXCSR)
TEST_F(RepeatEngineTest, RenderRestoresTheCallersFloatingPointMode) {
    const unsigned before = _mm_getcsr();
    ASSERT_EQ(before & (DenormalGuard::kFlushToZero | DenormalGuard::kDenormalsAreZero), 0u);
    switchOn(0.4f, 1.0f);
    rendersDry();
    EXPECT_EQ(_mm_getcsr(), before);
}
#endif

} // namespace

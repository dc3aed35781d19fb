// SPDX-License-Identifier: MIT
#include "engine/CaptureLoop.h"

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kMaxSlice = kCaptureLength / 2;

class CaptureLoopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loop.allocate(kCaptureLength)); }

    // Runs samples through the loop and answers what it put in their place.
    std::vector<float> process(std::vector<float> samples) {
        loop.process(samples.data(), static_cast<int32_t>(samples.size()));
        return samples;
    }
    std::vector<float> processSilence(int32_t count) {
        return process(std::vector<float>(static_cast<std::size_t>(count), 0.0f));
    }
    void startWith(int32_t mode, float position) {
        loop.setMode(mode);
        loop.setPosition(position);
        loop.start();
    }

    CaptureLoop loop; // at 44100 Hz and 120 beats per minute until a test says otherwise
};

struct LengthCase {
    const char* what;
    int32_t mode;
    float position;
    int32_t sampleRate;
    float tempo;
    int32_t expected;
};

TEST_F(CaptureLoopTest, SliceLengthFollowsModePositionRateAndTempo) {
    const LengthCase cases[] = {
        {"one beat, row 2", kModeDivisions, 0.4f, 44100, 120.0f, 22050},
        {"quarter beat, row 0", kModeDivisions, 0.0f, 44100, 120.0f, 5512},
        {"four beats at the limit", kModeDivisions, 1.0f, 44100, 120.0f, 88200},
        {"four beats beyond the limit", kModeDivisions, 1.0f, 44100, 100.0f, kMaxSlice},
        {"sixteenth beat truncated", kModeFineDivisions, 0.0f, 44100, 120.0f, 1378},
        {"20 Hz", kModePitched, 0.0f, 44100, 120.0f, 2205},
        {"320 Hz", kModePitched, 1.0f, 44100, 120.0f, 137},
        {"unknown mode is one beat", 5, 0.0f, 44100, 120.0f, 22050},
        {"unknown mode ignores position", 5, 0.95f, 44100, 120.0f, 22050},
        {"negative mode is one beat", -1, 0.5f, 44100, 120.0f, 22050},
        {"row beyond the table is four beats", kModeDivisions, 1.5f, 44100, 240.0f, 44100},
        {"row below the table is four beats", kModeDivisions, -0.5f, 44100, 240.0f, 44100},
        // Lengths the formulas cannot give: held to 1..capacity/2.
        {"tempo 0", kModeDivisions, 0.4f, 44100, 0.0f, kMaxSlice},
        {"negative tempo", kModeDivisions, 0.4f, 44100, -120.0f, 1},
        {"tempo NaN", kModeDivisions, 0.4f, 44100, kNaN, kMaxSlice},
        {"tempo enormous", kModeDivisions, 0.4f, 44100, 1e30f, 1},
        {"sample rate 0", kModeDivisions, 0.4f, 0, 120.0f, 1},
        {"sample rate 0, tempo 0", kModeDivisions, 0.4f, 0, 0.0f, kMaxSlice},
        {"sample rate absurd", kModePitched, 0.0f, 2147483647, 120.0f, kMaxSlice},
        {"pitched position NaN", kModePitched, kNaN, 44100, 120.0f, kMaxSlice},
        {"pitched position far above", kModePitched, 100.0f, 44100, 120.0f, 1},
        {"pitched position far below", kModePitched, -100.0f, 44100, 120.0f, kMaxSlice},
        {"beat position NaN", kModeDivisions, kNaN, 44100, 240.0f, 44100},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.what);
        loop.setTiming(c.sampleRate, c.tempo);
        startWith(c.mode, c.position);
        const std::vector<float> out = process(ramp(300, 1.0f));
        EXPECT_EQ(loop.sliceLength(), c.expected);
        EXPECT_GE(loop.playIndex(), 0);
        EXPECT_LT(loop.playIndex(), loop.sliceLength());
        for (float sample : out)
            EXPECT_TRUE(std::isfinite(sample));
    }
}

TEST(CaptureLoopRows, NotePositionsSelectTheirOwnRow) {
    for (int32_t k = 0; k <= 6; ++k) {
        SCOPED_TRACE(k);
        // The note path computes (note - 48) / 6 in double and stores a float; a control may
        // deliver k / 6 computed in float. Both must land on row k.
        EXPECT_EQ(CaptureLoop::divisionRow(static_cast<float>(k / 6.0)), k);
        EXPECT_EQ(CaptureLoop::divisionRow(static_cast<float>(k) / 6.0f), k);
    }
    const struct {
        float position;
        int32_t row;
    } between[] = {{0.3f, 1},          {1.0f / 6.0f - 0.001f, 0},
                   {0.5f - 0.001f, 2}, {0.9999f, 5},
                   {-0.1f, 0},         {0.0f, 0},
                   {0.333332f, 1},     {0.4999995f, 2}};
    for (const auto& c : between) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(CaptureLoop::divisionRow(c.position), c.row);
    }
}

TEST(CaptureLoopRows, DivisionTable) {
    const double divisions[] = {0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0};
    const double fine[] = {0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0};
    for (int32_t row = 0; row <= 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(CaptureLoop::divisionBeats(kModeDivisions, row), divisions[row]);
        EXPECT_EQ(CaptureLoop::divisionBeats(kModeFineDivisions, row), fine[row]);
        EXPECT_EQ(CaptureLoop::divisionBeats(kModePitched + 1, row), 1.0);
    }
    EXPECT_EQ(CaptureLoop::divisionBeats(kModeDivisions, 7), 4.0);
    EXPECT_EQ(CaptureLoop::divisionBeats(kModeFineDivisions, -3), 4.0);
}

TEST_F(CaptureLoopTest, SliceCompletesAfterHalfItsLengthPlusOne) {
    startWith(kModeDivisions, 0.4f);
    processSilence(11025);
    EXPECT_EQ(loop.sliceLength(), 22050);
    EXPECT_FALSE(loop.sliceComplete());
    processSilence(1);
    EXPECT_TRUE(loop.sliceComplete());
}

TEST_F(CaptureLoopTest, InactiveLoopRecordsAndPassesInputThrough) {
    const std::vector<float> input = ramp(1000, 1.0f);
    EXPECT_EQ(process(input), input);
    EXPECT_EQ(loop.writeIndex(), 1000);
    EXPECT_EQ(loop.ring()[999], 1000.0f);
}

TEST(CaptureLoopRing, RecordingWrapsAtTheCapacity) {
    CaptureLoop loop;
    ASSERT_TRUE(loop.allocate(8));
    std::vector<float> input = ramp(11, 1.0f);
    loop.process(input.data(), 11);
    EXPECT_EQ(loop.writeIndex(), 3);
    const float expected[] = {9, 10, 11, 4, 5, 6, 7, 8};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(loop.ring()[i], expected[i]) << "index " << i;
}

// Forwards: the slice is the last sliceLength samples before start, then the wrap fades from the
// last slice sample back to the first over kFadeLength samples.
TEST_F(CaptureLoopTest, PlaysTheSliceForwardsAndFadesAtTheWrap) {
    process(ramp(3000, 1.0f)); // sample values 1..3000
    startWith(kModePitched, 0.0f);
    const std::vector<float> out = processSilence(2205 + 60);
    ASSERT_EQ(loop.sliceLength(), 2205);
    for (int32_t i = 0; i < 2205; ++i)
        ASSERT_EQ(out[i], 796.0f + i) << "sample " << i;

    // The jump is 3000 - 796 = 2204; the first sample after the wrap repeats the last one.
    const float jump = 2204.0f;
    EXPECT_EQ(out[2205], 3000.0f);
    for (int32_t j = 1; j < kFadeLength; ++j)
        EXPECT_NEAR(out[2205 + j], 796.0f + j + jump * (1.0f - j / 40.0f), 1e-3f) << "fade " << j;
    for (int32_t j = kFadeLength; j < 60; ++j)
        EXPECT_EQ(out[2205 + j], 796.0f + j) << "after the fade " << j;
}

TEST_F(CaptureLoopTest, BackwardsRightAfterStartWrapsToTheEnd) {
    process(ramp(3000, 1.0f));
    loop.setDirection(-1);
    startWith(kModePitched, 0.0f);
    const std::vector<float> out = processSilence(100);
    // slice[0] first, then a wrap to slice[2204] = 3000 with a fade from 796.
    EXPECT_EQ(out[0], 796.0f);
    EXPECT_EQ(out[1], 796.0f);
    const float jump = 796.0f - 3000.0f;
    for (int32_t j = 1; j < kFadeLength; ++j)
        EXPECT_NEAR(out[1 + j], 3000.0f - j + jump * (1.0f - j / 40.0f), 1e-3f) << "fade " << j;
    for (int32_t j = kFadeLength; j < 99; ++j)
        EXPECT_EQ(out[1 + j], 3000.0f - j) << "backwards " << j;
}

TEST(CaptureLoopRing, SliceStartWrapsAroundTheRing) {
    CaptureLoop loop;
    loop.setTiming(1000, 120.0f);
    ASSERT_TRUE(loop.allocate(100));
    std::vector<float> input = ramp(120, 1.0f);
    loop.process(input.data(), 120); // write index 20: the last 50 samples straddle the ring's end
    loop.setMode(kModePitched);
    loop.setPosition(0.0f); // 1000 / 20 = 50 samples, exactly capacity / 2
    loop.start();
    std::vector<float> out(50, 0.0f);
    loop.process(out.data(), 50);
    ASSERT_EQ(loop.sliceLength(), 50);
    for (int32_t i = 0; i < 50; ++i)
        EXPECT_EQ(out[i], 71.0f + i) << "sample " << i;
}

// At 1000 Hz, 320 Hz repeats give 3-sample slices: every wrap lands inside the running fade and
// restarts it from the new jump.
TEST(CaptureLoopShortSlice, EveryWrapRestartsTheFade) {
    CaptureLoop loop;
    loop.setTiming(1000, 120.0f);
    ASSERT_TRUE(loop.allocate(kCaptureLength));
    std::vector<float> input = ramp(500, 1.0f);
    loop.process(input.data(), 500);
    loop.setMode(kModePitched);
    loop.setPosition(1.0f);
    loop.start();
    for (int32_t i = 0; i < 3000; ++i) {
        float sample = 0.0f;
        loop.process(&sample, 1);
        ASSERT_EQ(loop.sliceLength(), 3);
        if (i % 3 == 2) {
            EXPECT_EQ(loop.fadeCount(), kFadeLength) << "sample " << i;
        } else if (i >= 3) {
            EXPECT_GE(loop.fadeCount(), kFadeLength - 2) << "sample " << i;
        }
        // Slice 498, 499, 500. Each restart carries the unfinished offset into the next jump,
        // J' = 0.95 J + 2, which settles at 40 above the slice instead of growing.
        if (i >= 3) {
            EXPECT_GE(sample, 500.0f) << "sample " << i;
            EXPECT_LE(sample, 538.01f) << "sample " << i;
        }
    }
}

TEST_F(CaptureLoopTest, StopThenStartAnchorsAtTheSameWriteIndex) {
    processSilence(1000);
    startWith(kModeDivisions, 0.4f);
    loop.stop();
    loop.start();
    EXPECT_EQ(loop.anchor(), 1000);
    EXPECT_TRUE(loop.isActive());
    EXPECT_EQ(loop.sliceLength(), -1);
}

TEST_F(CaptureLoopTest, UnrecordedPartOfAnEarlyRepeatIsSilent) {
    process(std::vector<float>(100, 1.0f));
    startWith(kModeDivisions, 0.4f);
    const std::vector<float> out = processSilence(22050);
    for (int32_t i = 0; i < 21950; ++i)
        ASSERT_EQ(out[i], 0.0f) << "sample " << i;
    for (int32_t i = 21950; i < 22050; ++i)
        ASSERT_EQ(out[i], 1.0f) << "sample " << i;
}

TEST_F(CaptureLoopTest, BeatModeLengthIsFixedWhileCopyingThenOnlyShrinks) {
    startWith(kModeDivisions, 0.4f);
    processSilence(1);
    loop.setPosition(0.0f);
    loop.setTiming(44100, 240.0f);
    processSilence(100);
    EXPECT_EQ(loop.sliceLength(), 22050) << "kept while copying";

    processSilence(11000);
    ASSERT_TRUE(loop.sliceComplete());
    processSilence(1);
    EXPECT_EQ(loop.sliceLength(), 2756) << "quarter beat at 240 bpm";
    loop.setPosition(1.0f);
    processSilence(1);
    EXPECT_EQ(loop.sliceLength(), 2756) << "a longer division waits for the next start";
    loop.setPosition(0.0f);
    loop.setTiming(44100, 480.0f);
    processSilence(1);
    EXPECT_EQ(loop.sliceLength(), 1378) << "a faster tempo shortens";
    EXPECT_LT(loop.playIndex(), loop.sliceLength());
}

TEST_F(CaptureLoopTest, PitchedLengthFollowsThePositionAndResumesCopying) {
    process(ramp(5000, 1.0f));
    startWith(kModePitched, 1.0f);
    processSilence(69);
    ASSERT_TRUE(loop.sliceComplete());
    ASSERT_EQ(loop.sliceLength(), 137);

    loop.setPosition(0.0f);
    processSilence(1);
    EXPECT_EQ(loop.sliceLength(), 2205);
    EXPECT_EQ(loop.filled(), 70) << "copying goes on with the new length";
    processSilence(1100);
    EXPECT_EQ(loop.filled(), 1103);
    // Copy steps 69.. of the new length wrote both ends from the new start 5000 - 2205; the back
    // entries of the steps before them were never written for this length.
    EXPECT_EQ(loop.slice()[500], 2796.0f + 500);
    EXPECT_EQ(loop.slice()[2205 - 69 - 1], 5000.0f - 69);
    EXPECT_EQ(loop.slice()[2204], 0.0f);

    loop.setPosition(1.0f);
    processSilence(1);
    EXPECT_EQ(loop.sliceLength(), 137) << "and shrinks back";
}

TEST(CaptureLoopBuffers, RefusedCapacityLeavesNoBuffersAndChangesNothing) {
    for (int32_t capacity : {1, 0, -5}) {
        SCOPED_TRACE(capacity);
        CaptureLoop loop;
        EXPECT_FALSE(loop.allocate(capacity));
        EXPECT_FALSE(loop.hasBuffers());
        loop.start();
        std::vector<float> samples = ramp(64, 1.0f);
        loop.process(samples.data(), 64);
        EXPECT_EQ(samples, ramp(64, 1.0f));
    }
}

TEST(CaptureLoopBuffers, EveryAllocationReadsAsZerosWhereTheLastOneWasWritten) {
    constexpr auto kCount = 2 * std::size_t{kCaptureLength};
    ZeroedFloatBuffer buffer;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(buffer.allocate(kCount));
        float* const data = buffer.get();
        EXPECT_TRUE(std::all_of(data, data + kCount, [](float x) { return x == 0.0f; }));
        std::fill(data, data + kCount, 1.0f);
    }
    buffer.release();
    EXPECT_EQ(buffer.get(), nullptr);
    EXPECT_FALSE(buffer.allocate(0));
}

TEST(CaptureLoopBuffers, LentStoragePlaysAsTheLoopsOwn) {
    constexpr int32_t kCapacity = 100;
    ZeroedFloatBuffer storage;
    ASSERT_TRUE(storage.allocate(2 * kCapacity));
    CaptureLoop own, lent;
    ASSERT_TRUE(own.allocate(kCapacity));
    ASSERT_TRUE(lent.useBuffers(storage.get(), kCapacity));
    EXPECT_EQ(lent.ring(), storage.get());
    EXPECT_EQ(lent.slice(), storage.get() + kCapacity);

    std::vector<float> ownOutput = ramp(300, 1.0f), lentOutput = ownOutput;
    for (auto [loop, samples] : {std::pair{&own, ownOutput.data()}, {&lent, lentOutput.data()}}) {
        loop->setMode(kModePitched);
        loop->process(samples, 120);
        loop->start();
        loop->process(samples + 120, 180);
    }
    EXPECT_EQ(lentOutput, ownOutput);
    EXPECT_NE(lentOutput, ramp(300, 1.0f)) << "the repeat plays";

    EXPECT_FALSE(lent.useBuffers(nullptr, kCapacity));
    EXPECT_FALSE(lent.hasBuffers());
}

TEST_F(CaptureLoopTest, ReallocationForgetsTheSlice) {
    startWith(kModeDivisions, 1.0f);
    processSilence(1000);
    ASSERT_TRUE(loop.allocate(100));
    EXPECT_FALSE(loop.isActive());
    EXPECT_EQ(loop.writeIndex(), 0);
    loop.start();
    processSilence(200);
    EXPECT_EQ(loop.sliceLength(), 50);
}

TEST_F(CaptureLoopTest, CountOfZeroOnlyChoosesTheLength) {
    startWith(kModeDivisions, 0.4f);
    float unused = 5.0f;
    loop.process(&unused, 0);
    EXPECT_EQ(loop.sliceLength(), 22050);
    EXPECT_EQ(loop.writeIndex(), 0);
    EXPECT_EQ(unused, 5.0f);
}

} // namespace

// process works in block copies where it can; it must give exactly what the sample-by-sample
// definition gives. Two loops get the same random gestures (starts, stops, modes, positions,
// directions, tempo and block sizes), on a full ring and on a small one whose recording runs
// into the slice's span.
TEST(CaptureLoopRuns, BlockCopiesMatchTheSampleBySampleDefinition) {
    for (int32_t capacity : {kCaptureLength, 3000, 64}) {
        SCOPED_TRACE(capacity);
        const int32_t rate = capacity == kCaptureLength ? 44100 : 4000;
        CaptureLoop inRuns;
        CaptureLoop bySample;
        inRuns.setTiming(rate, 120.0f);
        bySample.setTiming(rate, 120.0f);
        ASSERT_TRUE(inRuns.allocate(capacity));
        ASSERT_TRUE(bySample.allocate(capacity));
        Noise noise(99);
        uint32_t dice = 1;
        auto roll = [&dice](uint32_t sides) {
            dice = dice * 1103515245u + 12345u;
            return (dice >> 16) % sides;
        };
        for (int32_t block = 0; block < 3000; ++block) {
            const uint32_t gesture = roll(40);
            const float position = static_cast<float>(roll(1001)) / 1000.0f;
            for (CaptureLoop* loop : {&inRuns, &bySample}) {
                if (gesture == 0)
                    loop->start();
                else if (gesture == 1)
                    loop->stop();
                else if (gesture == 2)
                    loop->setPosition(position);
                else if (gesture == 3)
                    loop->setDirection(-loop->direction());
                else if (gesture == 4)
                    loop->setMode((loop->mode() + 1) % 3);
            }
            if (gesture == 5) {
                const float tempo = 60.0f + static_cast<float>(roll(200));
                inRuns.setTiming(rate, tempo);
                bySample.setTiming(rate, tempo);
            }
            const auto count = static_cast<int32_t>(roll(256) + 1);
            std::vector<float> input(static_cast<std::size_t>(count));
            for (float& sample : input)
                sample = noise.next();
            std::vector<float> runsOut = input;
            std::vector<float> sampleOut = input;
            inRuns.process(runsOut.data(), count);
            bySample.processSampleBySample(sampleOut.data(), count);
            ASSERT_EQ(runsOut, sampleOut) << "block " << block;
            ASSERT_EQ(inRuns.playIndex(), bySample.playIndex()) << "block " << block;
            ASSERT_EQ(inRuns.filled(), bySample.filled()) << "block " << block;
            ASSERT_EQ(inRuns.fadeCount(), bySample.fadeCount()) << "block " << block;
        }
    }
}

TEST_F(CaptureLoopTest, FadeStillCountingCarriesIntoTheNextRepeat) {
    process(ramp(3000, 1.0f));
    startWith(kModePitched, 0.0f);
    processSilence(2205 + 10); // wrapped 10 samples ago: 30 fade samples left
    ASSERT_EQ(loop.fadeCount(), 30);
    const float offset = loop.fadeOffset();
    loop.stop();
    process(ramp(100, 5001.0f));
    EXPECT_EQ(loop.fadeCount(), 30) << "a stopped loop does not fade";
    loop.start();
    const std::vector<float> out = processSilence(40);
    EXPECT_EQ(out[0], loop.slice()[0] + offset);
    EXPECT_EQ(out[30], loop.slice()[30]) << "the carried fade has ended";
}

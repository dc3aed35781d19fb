// SPDX-License-Identifier: MIT
// Rings sized by the sample rate (prepare), their pages made resident before the first render,
// and clearHistory, which forgets all audio without allocating.
#include "engine/RepeatEngine.h"

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr int32_t kBlock = 256;
constexpr int32_t kFourBeatNote = 54; // beat mode: 4 beats, 2 s at 120 beats per minute

TEST(CaptureSizing, RingsHoldFourSecondsAtTheRate) {
    const struct {
        int32_t rate;
        int32_t length;
    } cases[] = {
        {44100, 176400},  {48000, 192000}, {88200, 352800}, {96000, 384000},
        {192000, 768000}, {8000, 32000},   {22050, 88200},  {384000, 1536000},
        {1, 4},           {0, 4},          {-44100, 4},     {2147483647, 1536000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptureLoop::captureLength(c.rate), c.length) << c.rate;
}

// The longest slice, four beats at 120 beats per minute, is two seconds at every rate once the
// engine is prepared for it; unprepared it keeps the rings of 44100 Hz (88200 samples at most).
TEST(CaptureSizing, FourBeatsAt120AreTwoSecondsAtEveryPreparedRate) {
    for (int32_t rate : {8000, 44100, 48000, 96000, 192000}) {
        SCOPED_TRACE(rate);
        RepeatEngine engine;
        engine.setBuffers(kBlock);
        engine.inputs().setSampleRate(rate);
        std::vector<float> left(kBlock), right(kBlock);
        engine.noteOn(kFourBeatNote);
        engine.render(kBlock, left.data(), right.data());
        EXPECT_EQ(engine.leftLoop().sliceLength(), std::min(2 * rate, kCaptureLength / 2));
        engine.noteOff();

        ASSERT_TRUE(engine.prepare(rate));
        EXPECT_EQ(engine.captureLength(), 4 * rate);
        engine.noteOn(kFourBeatNote);
        engine.render(kBlock, left.data(), right.data());
        EXPECT_EQ(engine.leftLoop().sliceLength(), 2 * rate);
        EXPECT_EQ(engine.rightLoop().sliceLength(), 2 * rate);
        // Slower than 120 beats per minute four beats are longer than two seconds: held there.
        engine.noteOff();
        engine.inputs().setTempo(60.0f);
        engine.noteOn(kFourBeatNote);
        engine.render(kBlock, left.data(), right.data());
        EXPECT_EQ(engine.leftLoop().sliceLength(), 2 * rate);
    }
}

// A repeat that loops two seconds at 96 kHz replays the input from exactly two seconds before.
TEST(CaptureSizing, TheTwoSecondSliceAt96kHzReplaysTheRecordedAudio) {
    constexpr int32_t kRate = 96000;
    RepeatEngine engine;
    engine.setBuffers(kBlock);
    engine.inputs().setSampleRate(kRate);
    ASSERT_TRUE(engine.prepare(kRate));
    std::vector<float> left, right;
    int32_t recorded = 0;
    for (; recorded < 2 * kRate; recorded += kBlock) {
        left = ramp(kBlock, static_cast<float>(recorded));
        right = left;
        engine.render(kBlock, left.data(), right.data());
    }
    engine.noteOn(kFourBeatNote);
    // Copying runs two samples per played sample, so the first pass plays what it has copied.
    for (int32_t played = 0; played < 2 * kRate; played += kBlock) {
        left = ramp(kBlock, -1.0f);
        right = left;
        engine.render(kBlock, left.data(), right.data());
        for (int32_t i = 0; i < kBlock; ++i)
            ASSERT_EQ(left[i], static_cast<float>(recorded - 2 * kRate + played + i)) << played;
    }
}

TEST(CaptureSizing, PrepareAtTheSameLengthKeepsTheRecordingAndAnotherStartsAfresh) {
    RepeatEngine engine;
    engine.setBuffers(kBlock);
    std::vector<float> left = ramp(kBlock, 1.0f), right = ramp(kBlock, 1.0f);
    engine.render(kBlock, left.data(), right.data());
    engine.noteOn(50);
    engine.inputs().set(EngineInput::Repeat, 1.0f);
    engine.render(kBlock, left.data(), right.data());
    ASSERT_TRUE(engine.prepare(44100));
    EXPECT_EQ(engine.leftLoop().ring()[0], 1.0f) << "same rings, same audio";
    EXPECT_TRUE(engine.leftLoop().isActive());
    EXPECT_EQ(engine.heldNotes(), 1);

    ASSERT_TRUE(engine.prepare(48000));
    EXPECT_EQ(engine.captureLength(), 192000);
    EXPECT_EQ(engine.leftLoop().ring()[0], 0.0f);
    EXPECT_EQ(engine.leftLoop().writeIndex(), 0);
    EXPECT_FALSE(engine.leftLoop().isActive());
    EXPECT_FALSE(engine.controlRepeatActive());
    EXPECT_EQ(engine.heldNotes(), 0);
    engine.render(kBlock, left.data(), right.data());
    EXPECT_TRUE(engine.controlRepeatActive()) << "the switch, still on, starts a new repeat";
}

#ifdef __linux__
// Pages of [begin, end) the system reports resident.
bool allResident(const float* begin, const float* end) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin) & ~(page - 1);
    const uintptr_t last = reinterpret_cast<uintptr_t>(end);
    std::vector<unsigned char> state((last - first + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(first), last - first, state.data()) != 0)
        return false;
    return std::all_of(state.begin(), state.end(), [](unsigned char s) { return (s & 1) != 0; });
}

TEST(CaptureSizing, PreparedRingsAreResidentAndCreatedOnesAreNot) {
    RepeatEngine engine;
    const CaptureLoop& loop = engine.leftLoop();
    EXPECT_FALSE(allResident(loop.ring(), loop.ring() + loop.capacity()))
        << "creation leaves the rings as zero pages";
    for (int32_t rate : {44100, 96000}) {
        ASSERT_TRUE(engine.prepare(rate));
        for (const CaptureLoop* each : {&engine.leftLoop(), &engine.rightLoop()}) {
            EXPECT_TRUE(allResident(each->ring(), each->ring() + each->capacity())) << rate;
            EXPECT_TRUE(allResident(each->slice(), each->slice() + each->capacity() / 2)) << rate;
        }
    }
}
#endif

TEST(CaptureHistory, ClearingForgetsAllAudioAndEveryRepeat) {
    RepeatEngine engine;
    engine.setBuffers(kBlock);
    ASSERT_TRUE(engine.prepare(44100));
    engine.inputs().set(EngineInput::FilterType, 1.0f);
    engine.inputs().set(EngineInput::Resonance, 0.8f);
    std::vector<float> left, right;
    for (int32_t i = 0; i < 40; ++i) {
        if (i == 30)
            engine.inputs().set(EngineInput::Repeat, 1.0f);
        left = ramp(kBlock, 0.5f);
        right = ramp(kBlock, -0.5f);
        engine.render(kBlock, left.data(), right.data());
    }
    engine.noteOn(50);
    ASSERT_NE(engine.leftFilter().low(), 0.0f);

    engine.clearHistory();
    EXPECT_EQ(engine.heldNotes(), 0);
    EXPECT_FALSE(engine.controlRepeatActive());
    for (const CaptureLoop* loop : {&engine.leftLoop(), &engine.rightLoop()}) {
        EXPECT_FALSE(loop->isActive());
        EXPECT_EQ(loop->writeIndex(), 0);
        EXPECT_EQ(loop->fadeCount(), 0);
        EXPECT_TRUE(std::all_of(loop->ring(), loop->ring() + loop->capacity(),
                                [](float s) { return s == 0.0f; }));
    }
    EXPECT_EQ(engine.leftFilter().low(), 0.0f);
    EXPECT_EQ(engine.rightFilter().band(), 0.0f);

    // The switch is still on: a new repeat of a quarter beat that has heard nothing but zeros
    // since the clear, filtered from silence.
    engine.inputs().set(EngineInput::FilterType, 0.0f);
    left = ramp(kBlock, 1.0f);
    right = ramp(kBlock, 1.0f);
    engine.render(kBlock, left.data(), right.data());
    EXPECT_TRUE(engine.controlRepeatActive());
    EXPECT_EQ(left, std::vector<float>(kBlock, 0.0f));
}

} // namespace

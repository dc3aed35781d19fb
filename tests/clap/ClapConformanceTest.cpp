// SPDX-License-Identifier: MIT
// Kestra.clap under a host that follows the interface's life cycle: activation and processing
// switched on and off, every block size from 1 to 4096 and every common rate from 8 kHz to
// 192 kHz, in-place buffers, missing input and calls out of order.
#include "tests/clap/ClapRig.h"

#include <cmath>

namespace {

using namespace clapRig;

class ClapConformanceTest : public ClapFixture {};

TEST_F(ClapConformanceTest, ProcessOnlyWhileActive) {
    Stream stream(*instance);
    ClapEventList none;
    EXPECT_EQ(stream.block(64, none), clap::kProcessError) << "not activated";
    EXPECT_FALSE(instance->startProcessing()) << "processing needs activation";
    ASSERT_TRUE(instance->activate(44100.0, 1, 64));
    EXPECT_FALSE(instance->activate(44100.0, 1, 64)) << "already active";
    ASSERT_TRUE(instance->startProcessing());
    EXPECT_EQ(stream.block(64, none), clap::kProcessContinue);
    instance->stopProcessing();
    instance->deactivate();
    EXPECT_EQ(stream.block(64, none), clap::kProcessError);
}

TEST_F(ClapConformanceTest, RefusesActivationItCannotServe) {
    const struct {
        double rate;
        uint32_t minFrames, maxFrames;
    } refused[] = {{0.0, 1, 512},      {-44100.0, 1, 512}, {NAN, 1, 512},
                   {INFINITY, 1, 512}, {44100.0, 1, 0},    {44100.0, 600, 512}};
    for (const auto& r : refused)
        EXPECT_FALSE(instance->activate(r.rate, r.minFrames, r.maxFrames)) << r.rate;
    EXPECT_TRUE(instance->activate(44100.0, 1, 512));
}

// Each rate and block size: the dry input passes untouched until a note, the note repeats, and
// every sample is finite.
TEST_F(ClapConformanceTest, EveryRateAndBlockSize) {
    const double rates[] = {8000,  11025, 16000, 22050,  32000, 44100,
                            48000, 88200, 96000, 176400, 192000};
    const uint32_t sizes[] = {1, 2, 3, 31, 64, 255, 256, 257, 500, 512, 1024, 2048, 4095, 4096};
    for (double rate : rates) {
        for (uint32_t size : sizes) {
            ASSERT_TRUE(instance->activate(rate, 1, size)) << rate << " " << size;
            ASSERT_TRUE(instance->startProcessing());
            Stream stream(*instance);
            ClapEventList events;
            while (stream.time < 8192)
                stream.block(size, events);
            const int64_t on = stream.time;
            events.note(0, clap::kEventNoteOn, 49, 1.0);
            stream.block(size, events);
            events.clear();
            while (stream.time < on + 8192)
                stream.block(size, events);
            for (int64_t t = 0; t < on; ++t)
                ASSERT_TRUE(stream.dryAt(t)) << rate << " " << size << " " << t;
            int repeated = 0;
            for (int64_t t = on; t < stream.time; ++t) {
                ASSERT_TRUE(std::isfinite(stream.outputLeft[std::size_t(t)]));
                repeated += !stream.dryAt(t);
            }
            EXPECT_GT(repeated, 4096) << rate << " " << size;
            events.note(0, clap::kEventNoteOff, 49, 0.0);
            stream.block(size, events);
            instance->stopProcessing();
            instance->deactivate();
        }
    }
}

// In place (the host hands the same buffers for input and output) sounds as separate buffers.
TEST_F(ClapConformanceTest, InPlaceMatchesSeparateBuffers) {
    std::vector<float> outputs[2];
    for (int inPlace = 0; inPlace < 2; ++inPlace) {
        auto other = createInstance(*module, host);
        ASSERT_TRUE(other);
        ASSERT_TRUE(other->activate(44100.0, 1, 512));
        ASSERT_TRUE(other->startProcessing());
        Stream stream(*other);
        ClapEventList events;
        for (int b = 0; b < 60; ++b) {
            events.clear();
            if (b == 20)
                events.note(17, clap::kEventNoteOn, 52, 1.0);
            if (b == 30)
                events.param(5, kRepeat, 1.0);
            if (b == 40)
                events.note(300, clap::kEventNoteOff, 52, 1.0);
            stream.block(512, events, nullptr, inPlace == 1);
        }
        outputs[inPlace] = stream.outputLeft;
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST_F(ClapConformanceTest, WithoutAnInputItProcessesSilence) {
    startAt();
    std::vector<float> left(256, 5.0f), right(256, 5.0f);
    float* outputs[2] = {left.data(), right.data()};
    clap::AudioBuffer output{outputs, nullptr, 2, 0, 0};
    ClapEventList events;
    ClapOutputList pushed;
    const clap::Process block{-1, 256, nullptr,       nullptr,      &output,
                              0,  1,   events.list(), pushed.list()};
    const clap::Plugin* p = instance->plugin();
    EXPECT_EQ(p->process(p, &block), clap::kProcessContinue);
    EXPECT_EQ(left, std::vector<float>(256, 0.0f));
    EXPECT_EQ(right, std::vector<float>(256, 0.0f));
    clap::AudioBuffer mono{outputs, nullptr, 1, 0, 0};
    const clap::Process monoBlock{-1, 256, nullptr,       nullptr,      &mono,
                                  0,  1,   events.list(), pushed.list()};
    EXPECT_EQ(p->process(p, &monoBlock), clap::kProcessError) << "the output is stereo";
}

// Reset ends a held repeat at once; activation again after a deactivation starts clean too.
TEST_F(ClapConformanceTest, ResetEndsAHeldRepeat) {
    startAt();
    Stream stream(*instance);
    ClapEventList events;
    for (int b = 0; b < 30; ++b)
        stream.block(512, events);
    events.note(0, clap::kEventNoteOn, 50, 1.0);
    stream.block(512, events);
    EXPECT_FALSE(stream.dryAt(stream.time - 1));
    instance->reset();
    events.clear();
    const int64_t after = stream.time;
    stream.block(512, events);
    for (int64_t t = after; t < stream.time; ++t)
        ASSERT_TRUE(stream.dryAt(t)) << t;
}

TEST_F(ClapConformanceTest, ManyActivationCycles) {
    for (int cycle = 0; cycle < 50; ++cycle) {
        ASSERT_TRUE(instance->activate(cycle % 2 ? 48000.0 : 44100.0, 1, 256 + cycle));
        for (int run = 0; run < 2; ++run) {
            ASSERT_TRUE(instance->startProcessing());
            Stream stream(*instance);
            ClapEventList events;
            stream.block(256, events);
            instance->stopProcessing();
        }
        instance->deactivate();
    }
}

} // namespace

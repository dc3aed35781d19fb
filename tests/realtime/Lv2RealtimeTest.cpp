// SPDX-License-Identifier: MIT
// Real-time safety of Kestra.lv2: after its first run, run with MIDI notes, controllers, tempo
// changes and control port changes makes no heap call, takes no lock, never sleeps and touches
// no file, in every state of the engine, with an announced largest block and without one (the
// plug-in then cuts long runs itself).
#include "host/Lv2Host.h"
#include "plugin/Descriptor.h"
#include "tests/realtime/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kUri = kPluginDescriptor.lv2Uri;

struct Lv2EngineState {
    const char* name;
    std::vector<std::pair<int32_t, float>> controls; // parameter, port value
    int note;                                        // -1: none
    int32_t maxBlock;                                // 0: none announced
    uint32_t runLength;
};

class Lv2RealtimeTest : public ::testing::TestWithParam<Lv2EngineState> {
protected:
    void SetUp() override {
        world = std::make_unique<Lv2World>(KESTRA_LV2_BUNDLE);
        // The first instance in a fresh settings store stores the skin choice.
        Lv2Instance::create(*world, kUri, 48000.0, 256);
        instance = Lv2Instance::create(*world, kUri, 48000.0, GetParam().maxBlock);
        ASSERT_TRUE(instance);
        instance->activate();
        const uint32_t frames = GetParam().runLength;
        for (int c = 0; c < 2; ++c) {
            in[c].resize(frames);
            out[c].resize(frames);
        }
    }

    // One run as the audio thread makes it; the events are written before the scope, as the
    // host's own work is not the plug-in's.
    void audioRun() {
        for (auto& channel : in)
            for (float& sample : channel) {
                noise = noise * 1103515245u + 12345u;
                sample = static_cast<float>(noise >> 16) / 32768.0f - 1.0f;
            }
        const float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        AudioCallScope audio;
        instance->run(inputs, outputs, uint32_t(in[0].size()));
    }

    std::unique_ptr<Lv2World> world;
    std::unique_ptr<Lv2Instance> instance;
    std::vector<float> in[2], out[2];
    uint32_t noise = 1;
};

TEST_P(Lv2RealtimeTest, RunIsRealtimeSafeAfterTheFirstRun) {
    const Lv2EngineState& state = GetParam();
    for (const auto& [index, value] : state.controls)
        instance->control(index) = value;
    if (state.note >= 0)
        instance->midi(17, 0x90, uint8_t(state.note), 100);
    instance->tempo(0, 120.0f);
    audioRun();
    resetAudioThreadCalls();

    const int64_t last = int64_t(state.runLength) - 1;
    for (int run = 0; run < 200; ++run) {
        if (run % 7 == 3 && state.note >= 0) {
            instance->midi(5, 0x80, uint8_t(state.note), 0);
            instance->midi(std::min<int64_t>(90, last), 0x90, uint8_t(state.note), 90);
        }
        if (run % 50 == 49)
            instance->midi(std::min<int64_t>(200, last), 0xB0, 123, 0);
        if (run % 11 == 5)
            instance->tempo(std::min<int64_t>(100, last), 100.0f + float(run % 40));
        if (run % 3 == 0)
            instance->control(3) = float(run % 10) / 10.0f;
        audioRun();
    }
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::heap), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::lock), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::sleep), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::file), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::other), 0) << state.name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryEngineState, Lv2RealtimeTest,
    ::testing::Values(
        Lv2EngineState{"idle", {}, -1, 256, 256},
        Lv2EngineState{"note repeat, beats", {}, 50, 256, 256},
        Lv2EngineState{"note repeat, pitched", {{0, 2.0f}}, 60, 512, 512},
        Lv2EngineState{"switch repeat, low-pass", {{7, 1.0f}, {9, 1.0f}, {5, 1.0f}}, -1, 256, 256},
        Lv2EngineState{"switch repeat, high-pass, reversed, no announced block",
                       {{7, 2.0f}, {9, 0.5f}, {6, 1.0f}, {5, 1.0f}},
                       -1,
                       0,
                       10000},
        Lv2EngineState{"switch repeat with a held note", {{7, 1.0f}, {5, 1.0f}}, 52, 64, 64}),
    [](const ::testing::TestParamInfo<Lv2EngineState>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

} // namespace

// SPDX-License-Identifier: MIT
// Real-time safety of Kestra.clap: after its first block, its audio-thread calls (process with
// notes, MIDI and parameter events, flush while not processing, reset, start and stop) make no
// heap call, take no lock, never sleep and touch no file, in every state of the engine, with the
// editor open and its timer running between blocks.
#include "host/ClapHost.h"
#include "tests/realtime/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlock = 256;
constexpr int kBlocks = 4 * 44100 / kBlock + 10;

struct ClapEngineState {
    const char* name;
    std::vector<std::pair<clap::Id, double>> parameters; // host values
    int note;                                            // -1: none
};

class ClapRealtimeSafetyTest : public ::testing::TestWithParam<ClapEngineState> {
protected:
    void SetUp() override {
        setenv("KESTRA_GUI", "headless", 1);
        std::string error;
        module = ClapModule::load(KESTRA_CLAP_PATH, &error);
        ASSERT_TRUE(module) << error;
        // The first instance in a fresh settings store stores the skin choice; the next one
        // reads the skins beside the module.
        ClapInstance::create(*module, host, "com.qnfs.kestra", &error);
        instance = ClapInstance::create(*module, host, "com.qnfs.kestra", &error);
        ASSERT_TRUE(instance) << error;
        ASSERT_TRUE(instance->activate(44100.0, 1, kBlock));
        ASSERT_TRUE(instance->startProcessing());
        for (int c = 0; c < 2; ++c) {
            in[c].resize(kBlock);
            out[c].resize(kBlock);
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
        // Activated: from here on no audio call may take a page fault.
        resetAudioThreadPageFaults();
    }

    void TearDown() override {
        instance.reset();
        module.reset();
    }

    // One block as the audio thread sends it; the event list is built before the scope, as a
    // host's own allocations are not the plug-in's.
    void audioBlock(const ClapEventList& events) {
        for (auto& channel : in) {
            for (float& sample : channel) {
                noise = noise * 1103515245u + 12345u;
                sample = static_cast<float>(noise >> 16) / 32768.0f - 1.0f;
            }
        }
        AudioCallScope audio;
        instance->process(inputs, outputs, kBlock, events, &transport);
    }

    ClapHost host;
    std::unique_ptr<ClapModule> module;
    std::unique_ptr<ClapInstance> instance;
    clap::TransportEvent transport = ClapInstance::transportAt(120.0);
    std::vector<float> in[2], out[2];
    float* inputs[2] = {};
    float* outputs[2] = {};
    uint32_t noise = 1;
};

TEST_P(ClapRealtimeSafetyTest, AudioThreadCallsAreRealtimeSafeAfterTheFirstBlock) {
    const ClapEngineState& state = GetParam();
    ClapEventList events;
    for (const auto& [id, value] : state.parameters)
        events.param(0, id, value);
    if (state.note >= 0)
        events.note(17, clap::kEventNoteOn, int16_t(state.note), 0.8);
    // The editor open, its pad pressed by nobody: host changes also reach its slots.
    clap::Window window{};
    window.api = "x11";
    window.x11 = 0x1234;
    const clap::Plugin* p = instance->plugin();
    ASSERT_TRUE(instance->gui->create(p, "x11", false));
    ASSERT_TRUE(instance->gui->setParent(p, &window));
    audioBlock(events);
    resetAudioThreadCalls();

    // Past the rings' four seconds, so every page of them has been written.
    for (int block = 0; block < kBlocks; ++block) {
        events.clear();
        if (block % 7 == 3 && state.note >= 0) {
            events.note(5, clap::kEventNoteOff, int16_t(state.note), 0.0);
            events.midi(90, 0x90, uint8_t(state.note), 90);
        }
        if (block % 50 == 49)
            events.midi(200, 0xB0, 123, 0);
        if (block % 3 == 0)
            events.param(uint32_t(block % kBlock), 3, double(block % 10) / 10.0);
        audioBlock(events);
        instance->output().clear();
        if (block % 20 == 0)
            host.fireTimers(p);
        if (block % 60 == 59) {
            // Not processing for a moment: flush, as the audio thread while active.
            events.clear();
            events.param(0, 4, double(block % 7) / 7.0);
            AudioCallScope audio;
            instance->stopProcessing();
            instance->flush(events);
            instance->reset();
            instance->startProcessing();
        }
    }
    instance->gui->destroy(p);
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::heap), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::lock), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::sleep), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::file), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::other), 0) << state.name;
    EXPECT_EQ(audioThreadPageFaults(), 0) << state.name << ", from the activation on";
}

INSTANTIATE_TEST_SUITE_P(
    EveryEngineState, ClapRealtimeSafetyTest,
    ::testing::Values(ClapEngineState{"idle", {}, -1},
                      ClapEngineState{"note repeat, beats", {}, 50},
                      ClapEngineState{"note repeat, fine beats", {{0, 1}}, 54},
                      ClapEngineState{"note repeat, pitched", {{0, 2}}, 60},
                      ClapEngineState{"switch repeat, low-pass", {{7, 1}, {9, 1.0}, {5, 1}}, -1},
                      ClapEngineState{"switch repeat, high-pass, reversed",
                                      {{7, 2}, {9, 0.5}, {6, 1}, {5, 1}},
                                      -1},
                      ClapEngineState{"switch repeat with a held note", {{7, 1}, {5, 1}}, 52}),
    [](const ::testing::TestParamInfo<ClapEngineState>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

} // namespace

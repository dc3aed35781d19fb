// SPDX-License-Identifier: MIT
// Real-time safety of the VST 3 bundle: after its first block, process (with its events, blocks
// of more events than the core's queue holds, parameter changes at their samples, the reset
// controller, program changes reported back to the host, and blocks without input) makes no
// heap call, takes no lock, never sleeps and touches no file, in every state of the engine, with
// the editor open; and it leaves the floating-point control register as the host set it.
#include "host/Vst3Host.h"
#include "tests/realtime/AudioThreadGuard.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vst3host;

constexpr int32_t kBlock = 256;
constexpr int kBlocks = 4 * 44100 / kBlock + 10;
constexpr ParamID kProgramParameter = 10;
constexpr ParamID kResetParameter = 11;
constexpr unsigned kDefaultMxcsr = 0x1F80;

unsigned controlBits(unsigned mxcsr) {
    return mxcsr & ~0x3Fu;
}

// One state of the engine: normalised parameter values and, for note repeats, a held note.
struct Vst3EngineState {
    const char* name;
    std::vector<std::pair<ParamID, double>> parameters;
    int note; // -1: none
};

class Vst3RealtimeTest : public ::testing::TestWithParam<Vst3EngineState> {
protected:
    void SetUp() override {
        setenv("KESTRA_GUI", "headless", 1);
        std::string error;
        module = Vst3Module::load(KESTRA_VST3_BUNDLE, &error);
        ASSERT_TRUE(module) << error;
        plugin = Vst3Plugin::create(*module, &error);
        ASSERT_TRUE(plugin) << error;
        ASSERT_TRUE(plugin->start(44100.0, kBlock));
        for (int c = 0; c < 2; ++c) {
            in[c].resize(kBlock);
            out[c].resize(kBlock);
        }
        // Activated: from here on no audio call may take a page fault.
        resetAudioThreadPageFaults();
    }

    // One block; the host's lists are filled (and the output list made room in) before the
    // counted scope.
    void audioBlock(EventList& events, ParamChanges& changes, unsigned hostMxcsr,
                    InputBus input = InputBus::Buffers) {
        for (auto& channel : in) {
            for (float& sample : channel) {
                noise = noise * 1103515245u + 12345u;
                sample = static_cast<float>(noise >> 16) / 32768.0f - 1.0f;
            }
        }
        reported.clearPoints();
        const Block block{in[0], in[1], out[0], out[1], &events, &changes, 120.0, &reported, input};
        _mm_setcsr(hostMxcsr);
        {
            AudioCallScope audio;
            plugin->process(block);
            mxcsrChanges += controlBits(_mm_getcsr()) != controlBits(hostMxcsr);
        }
        _mm_setcsr(kDefaultMxcsr);
    }

    std::unique_ptr<Vst3Module> module;
    std::unique_ptr<Vst3Plugin> plugin;
    std::vector<float> in[2], out[2];
    ParamChanges reported = [] {
        ParamChanges list;
        const ParamID ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, kProgramParameter};
        list.reserve(ids, 16);
        return list;
    }();
    uint32_t noise = 1;
    int mxcsrChanges = 0;
};

TEST_P(Vst3RealtimeTest, ProcessIsRealtimeSafeAfterTheFirstBlock) {
    const Vst3EngineState& state = GetParam();
    for (const auto& [id, value] : state.parameters)
        plugin->controller()->setParamNormalized(id, value);
    IPlugView* view = plugin->controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    PlugFrame frame;
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t{1}), "X11EmbedWindowID"), kResultOk);

    EventList events;
    ParamChanges changes;
    if (state.note >= 0) {
        Event note = EventList::noteOn(17, int16_t(state.note), 0.8f);
        events.addEvent(note);
    }
    audioBlock(events, changes, kDefaultMxcsr);
    resetAudioThreadCalls();
    mxcsrChanges = 0;

    const unsigned hostRegisters[] = {kDefaultMxcsr, 0x9FC0, 0x7F80};
    // Past the rings' four seconds, so every page of them has been written.
    for (int block = 0; block < kBlocks; ++block) {
        events.clear();
        changes.clear();
        if (block % 7 == 3 && state.note >= 0) {
            Event off = EventList::noteOff(5, int16_t(state.note));
            Event on = EventList::noteOn(90, int16_t(state.note), 0.7f);
            events.addEvent(off);
            events.addEvent(on);
        }
        if (block % 50 == 49)
            changes.add(kResetParameter, 200, 0.0);
        if (block % 3 == 0) {
            changes.add(3, 0, double(block % 10) / 10);
            changes.add(3, 128, double(block % 7) / 7);
        }
        if (block % 100 == 60)
            changes.add(kProgramParameter, 0, double(block % 7) / 127); // programs 4, 6, 1
        if (block % 40 == 17) {
            // 300 events and 200 points: the block is cut wherever the core's queue fills.
            for (int i = 0; i < 150; ++i) {
                Event on = EventList::noteOn(i, 52, 0.5f);
                Event off = EventList::noteOff(i + 1, 52);
                events.addEvent(on);
                events.addEvent(off);
            }
            for (int32_t k = 0; k < 200; ++k)
                changes.add(4, k, k / 199.0);
        }
        const InputBus input = block % 13 == 5 ? InputBus::NoBus : InputBus::Buffers;
        audioBlock(events, changes, hostRegisters[block % 3], input);
        if (block % 20 == 0)
            frame.fireTimers();
    }
    view->removed();
    view->release();
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::heap), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::lock), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::sleep), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::file), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::other), 0) << state.name;
    EXPECT_EQ(audioThreadPageFaults(), 0) << state.name << ", from the activation on";
    EXPECT_EQ(mxcsrChanges, 0) << state.name;
}

INSTANTIATE_TEST_SUITE_P(EveryEngineState, Vst3RealtimeTest,
                         ::testing::Values(Vst3EngineState{"idle", {}, -1},
                                           Vst3EngineState{"note repeat, beats", {}, 50},
                                           Vst3EngineState{"note repeat, pitched", {{0, 1.0}}, 60},
                                           Vst3EngineState{"switch repeat, low-pass",
                                                           {{7, 0.5}, {9, 1.0}, {5, 1.0}},
                                                           -1},
                                           Vst3EngineState{"switch repeat, high-pass, reversed",
                                                           {{7, 1.0}, {9, 0.5}, {6, 1.0}, {5, 1.0}},
                                                           -1}),
                         [](const ::testing::TestParamInfo<Vst3EngineState>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace

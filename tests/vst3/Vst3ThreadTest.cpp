// SPDX-License-Identifier: MIT
// The VST 3 bundle under a host's threads at once: an audio thread processing blocks with
// events and parameter changes (and the plug-in reporting the values of program changes back)
// while the user-interface thread sets and reads parameters, changes programs, saves and loads
// state and opens the editor, whose timer tells the host of them. Run under the thread sanitizer
// by the linux-tsan build; elsewhere it checks that every output stays finite.
#include "tests/vst3/Vst3Rig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace vst3rig;

TEST(Vst3ThreadTest, AudioAndUserInterfaceThreadsAtOnce) {
    Modules modules;
    ASSERT_NE(modules.module(), nullptr) << modules.error();
    std::string error;
    auto plugin = Vst3Plugin::create(*modules.module(), &error);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_TRUE(plugin->start(44100.0, 256));
    const std::vector<uint8_t> initial = plugin->componentState();

    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        rig::Random random(3);
        rig::StereoBuffers buffers(256);
        EventList events;
        ParamChanges changes, reported;
        for (int block = 0; running.load() || block < 200; ++block) {
            buffers.fillNoise(random);
            events.clear();
            changes.clear();
            reported.clear();
            Event note = block % 8 == 0 ? EventList::noteOn(random.below(256), 50, 0.9f)
                                        : EventList::noteOff(random.below(256), 50);
            events.addEvent(note);
            changes.add(ParamID(random.below(10)), int32_t(random.below(256)), random.unit());
            if (block % 40 == 39)
                changes.add(kResetParameter, 10, 0.0);
            if (block % 50 == 25)
                changes.add(kProgramParameter, 0, double(block % 3) / 127);
            processBlock(*plugin, buffers, &events, &changes, 120.0, &reported);
            if (!rig::allFinite(buffers.out[0]) || !rig::allFinite(buffers.out[1]))
                finite.store(false);
            blocks.fetch_add(1);
        }
    });

    IEditController* controller = plugin->controller();
    IPlugView* view = controller->createView("editor");
    PlugFrame frame;
    view->setFrame(&frame);
    for (int round = 0; round < 60; ++round) {
        for (ParamID id = 0; id < 10; ++id) {
            controller->setParamNormalized(id, double((round + int(id)) % 5) / 4);
            controller->getParamNormalized(id);
        }
        if (round % 10 == 0)
            controller->setParamNormalized(kProgramParameter, double(round % 3) / 127);
        if (round % 6 == 0)
            view->attached(reinterpret_cast<void*>(uintptr_t{2}), "X11EmbedWindowID");
        frame.fireTimers();
        if (round % 6 == 3)
            view->removed();
        const std::vector<uint8_t> state = plugin->componentState();
        EXPECT_TRUE(readState(state)) << "a state of " << state.size() << " bytes";
        if (round % 15 == 14) {
            EXPECT_EQ(plugin->setComponentState(round % 2 ? state : initial), kResultOk);
        }
        std::this_thread::yield();
    }
    view->removed();
    view->release();
    running.store(false);
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_GE(blocks.load(), 200);
}

} // namespace

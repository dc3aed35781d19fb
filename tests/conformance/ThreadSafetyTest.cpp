// SPDX-License-Identifier: MIT
// A host's threads at once: its audio thread renders with notes and plays automation (setParameter
// between blocks, as hosts do on that thread) while its user-interface thread automates every
// parameter, switches and copies programs, loads bank and program chunks and opens, idles and
// closes the editor (headless). The audio must stay finite throughout; under the thread
// sanitizer (the linux-tsan preset) the run must also be free of data races.
#include "tests/conformance/PluginRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using rig::Random;
using rig::StereoBuffers;

TEST(ThreadSafetyTest, RenderingWhileAnotherThreadAutomatesSwitchesLoadsAndOpensTheEditor) {
    rig::SkinnedModule module;
    ASSERT_NE(module.get(), nullptr) << module.error();
    auto host = rig::startedHost(*module.get(), 44100.0f, 256);
    ASSERT_NE(host, nullptr);
    const std::vector<uint8_t> bank = host->getChunk(false);
    host->setParameter(3, 0.5f);
    const std::vector<uint8_t> program = host->getChunk(true);

    constexpr int kUiRounds = 300;
    std::atomic<bool> uiDone{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> finite{true};

    std::thread audio([&] {
        Random random(1);
        StereoBuffers block(256);
        for (long n = 0; !uiDone.load(std::memory_order_relaxed) || n < 200; ++n) {
            if (n % 16 == 0)
                rig::sendMidi(*host, 10, 0x90, static_cast<uint8_t>(48 + n / 16 % 7), 100);
            if (n % 16 == 9)
                rig::sendMidi(*host, 100, 0x80, static_cast<uint8_t>(48 + n / 16 % 7), 0);
            host->setParameter(static_cast<int32_t>(n % rig::kParameters), random.unit());
            block.fillNoise(random);
            host->processReplacing(block.inputs, block.outputs, 256);
            if (!rig::allFinite(block.out[0]) || !rig::allFinite(block.out[1]))
                finite = false;
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });

    Random random(2);
    for (int round = 0; round < kUiRounds; ++round) {
        for (int32_t i = 0; i < rig::kParameters; ++i)
            host->setParameter(i, random.unit());
        host->setParameter(5, static_cast<float>(round % 2));
        host->setParameter(7, static_cast<float>(round % 3) / 128.0f);
        host->dispatch(effSetProgram, 0, static_cast<intptr_t>(random.below(rig::kPrograms)));
        // The current program, whose values the audio thread is writing, onto another.
        host->dispatch(effCopyProgram, static_cast<int32_t>(random.below(rig::kPrograms)));
        if (round % 10 == 0)
            host->setChunk(bank, false);
        if (round % 10 == 5)
            host->setChunk(program, true);
        if (round % 25 == 0)
            host->dispatch(effEditOpen);
        host->dispatch(effEditIdle);
        if (round % 25 == 12)
            host->dispatch(effEditClose);
    }
    host->dispatch(effEditClose);
    uiDone = true;
    audio.join();
    EXPECT_TRUE(finite);
    EXPECT_GE(blocks.load(), 200);
}

} // namespace

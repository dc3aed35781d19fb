// SPDX-License-Identifier: MIT
// Many instances in one process: sixteen playing side by side sound exactly like one alone (the
// process-wide sample rate and tempo are shared by design and the same for all), and instances
// created and destroyed over and over leave nothing behind.
#include "tests/conformance/PluginRig.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <malloc.h>
#endif

#include <cstdlib>
#include <string>

namespace {

using rig::Random;
using rig::StereoBuffers;

constexpr int32_t kBlock = 512;
constexpr int kInstances = 16;
constexpr int kBlocks = 400; // about 4.6 s at 44100 Hz

class MultiInstanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { module = new rig::SkinnedModule; }
    static void TearDownTestSuite() {
        delete module;
        module = nullptr;
    }
    void SetUp() override { ASSERT_NE(module->get(), nullptr) << module->error(); }

    static rig::SkinnedModule* module;
};

rig::SkinnedModule* MultiInstanceTest::module = nullptr;

// What the host does before block n of the scene: notes in both beat modes, a switch repeat
// through the resonant low-pass, reversed, and automation of the position.
void sceneStep(PluginHost& host, int n) {
    switch (n) {
    case 20:
        rig::sendMidi(host, 100, 0x90, 50, 100);
        break;
    case 60:
        rig::sendMidi(host, 300, 0x80, 50, 0);
        break;
    case 80:
        host.setParameter(0, 1.0f / 128.0f);
        rig::sendMidi(host, 7, 0x90, 53, 100);
        break;
    case 120:
        rig::sendMidi(host, 0, 0x80, 53, 0);
        host.setParameter(7, 1.0f / 128.0f);
        host.setParameter(9, 0.8f);
        host.setParameter(4, 0.3f);
        host.setParameter(5, 1.0f);
        break;
    case 200:
        host.setParameter(6, 1.0f);
        break;
    case 300:
        host.setParameter(5, 0.0f);
        break;
    default:
        if (n > 120 && n < 300 && n % 10 == 0)
            host.setParameter(3, static_cast<float>(n % 70) / 70.0f);
        break;
    }
}

TEST_F(MultiInstanceTest, SixteenInstancesSoundExactlyLikeOneAlone) {
    // One instance alone.
    std::vector<std::vector<float>> alone;
    {
        auto host = rig::startedHost(*module->get(), 44100.0f, kBlock);
        ASSERT_NE(host, nullptr);
        Random random(99);
        StereoBuffers block(kBlock);
        for (int n = 0; n < kBlocks; ++n) {
            sceneStep(*host, n);
            block.fillNoise(random);
            host->processReplacing(block.inputs, block.outputs, kBlock);
            alone.push_back(block.out[0]);
            alone.push_back(block.out[1]);
        }
    }

    // Sixteen, each block played through all of them in turn with the same input.
    std::vector<std::unique_ptr<PluginHost>> hosts;
    for (int i = 0; i < kInstances; ++i) {
        hosts.push_back(rig::startedHost(*module->get(), 44100.0f, kBlock));
        ASSERT_NE(hosts.back(), nullptr);
    }
    Random random(99);
    StereoBuffers block(kBlock);
    int repeatedBlocks = 0;
    for (int n = 0; n < kBlocks; ++n) {
        block.fillNoise(random);
        for (int i = 0; i < kInstances; ++i) {
            sceneStep(*hosts[static_cast<std::size_t>(i)], n);
            hosts[static_cast<std::size_t>(i)]->processReplacing(block.inputs, block.outputs,
                                                                 kBlock);
            ASSERT_EQ(block.out[0], alone[2 * static_cast<std::size_t>(n)])
                << "instance " << i << ", block " << n;
            ASSERT_EQ(block.out[1], alone[2 * static_cast<std::size_t>(n) + 1])
                << "instance " << i << ", block " << n;
        }
        repeatedBlocks += block.out[0] != block.in[0];
    }
    // The scene is not the dry input throughout, or the comparison would prove little.
    EXPECT_GT(repeatedBlocks, kBlocks / 2);
}

// Heap in use by the program, as the C library counts it: small blocks and the large ones it
// maps on their own, like the capture rings. 0 where it cannot tell: under a sanitizer runtime,
// whose leak checker reports at exit instead, and on Windows.
std::size_t heapInUse() {
#ifdef _WIN32
    return 0;
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// KESTRA_CREATE_CYCLES sets the number of cycles (default 100; the cycles-long target runs 1000).
TEST_F(MultiInstanceTest, CreateAndDestroyCyclesLeaveNothingBehind) {
    const char* setting = std::getenv("KESTRA_CREATE_CYCLES");
    const int cycles = setting ? std::atoi(setting) : 100;
    auto cycle = [&](int n) {
        auto host = rig::startedHost(*module->get(), 48000.0f, 256);
        ASSERT_NE(host, nullptr);
        StereoBuffers block(256);
        Random random(static_cast<uint64_t>(n) + 1);
        block.fillNoise(random);
        rig::sendMidi(*host, 3, 0x90, 50, 100);
        host->processReplacing(block.inputs, block.outputs, 256);
        if (n % 4 == 0) {
            EXPECT_EQ(host->dispatch(effEditOpen), 1);
            host->dispatch(effEditIdle);
            if (n % 8 == 0) // a host that closes the plug-in with its editor still open
                return;
            host->dispatch(effEditClose);
        }
        host->getChunk(false);
        host->close();
    };
    // The first cycles settle what the C library and the toolkit's libraries keep for good.
    for (int n = 0; n < 8; ++n)
        cycle(n);
    const std::size_t before = heapInUse();
    for (int n = 0; n < cycles; ++n)
        cycle(n);
    const std::size_t after = heapInUse();
    // One leaked instance would be well over a megabyte (its capture rings alone).
    EXPECT_LT(after, before + (std::size_t{256} << 10))
        << cycles << " cycles grew the heap from " << before << " to " << after << " bytes";
    std::printf("%d create/destroy cycles: heap in use %zu bytes before, %zu after\n", cycles,
                before, after);
}

} // namespace

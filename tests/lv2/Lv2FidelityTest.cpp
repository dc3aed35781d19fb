// SPDX-License-Identifier: MIT
// Kestra.lv2 sounds exactly like the VST 2 Kestra of the same build: notes, controllers 123 and
// 126, control changes inside blocks, tempo changes inside runs, every block size from 1 to 4096
// and every rate from 8 kHz to 192 kHz, with and without an announced largest block; and the
// LV2 rules for control values (a toggle is on above 0, an enumeration is rounded and clamped).
#include "tests/lv2/Lv2Rig.h"

#include <cmath>

namespace {

using namespace lv2rig;

class Lv2FidelityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { modules = new Modules; }
    static void TearDownTestSuite() {
        delete modules;
        modules = nullptr;
    }
    static Modules* modules;
};
Modules* Lv2FidelityTest::modules = nullptr;

std::vector<SceneBlock> noteScene() {
    std::vector<SceneBlock> scene(48);
    scene[2].midi = {{300, 0x90, 50, 100}};
    scene[9].midi = {{17, 0x80, 50, 0}, {400, 0x90, 52, 90}};
    scene[14].changes = {{0, kMode, 2.0f / 128, 2.0f}}; // pitched
    scene[15].midi = {{0, 0x80, 52, 0}, {5, 0x90, 60, 80}};
    scene[20].midi = {{511, 0xB0, 123, 0}};
    scene[22].changes = {{100, kFilter, 1.0f / 128, 1.0f},
                         {100, kResonance, 0.6f, 0.6f},
                         {101, kCutoff, 0.3f, 0.3f},
                         {300, kRepeat, 1.0f, 1.0f}};
    scene[26].tempos = {{77, 90.0f}};
    scene[30].changes = {{0, kReverse, 1.0f, 1.0f}, {250, kRepeat, 0.0f, 0.0f}};
    scene[33].midi = {{128, 0x90, 49, 64}};
    scene[33].changes = {{128, kMode, 0.0f, 0.0f}};
    scene[36].tempos = {{0, 140.0f}, {301, 70.0f}};
    scene[38].midi = {{200, 0xB0, 126, 0}, {201, 0x90, 55, 70}};
    scene[40].changes = {{12, kPosition, 0.9f, 0.9f}};
    scene[44].midi = {{3, 0x80, 55, 0}};
    return scene;
}

TEST_F(Lv2FidelityTest, TheSceneSoundsBitIdenticalThroughVst2AndLv2) {
    constexpr int32_t kFrames = 512;
    auto vst2 = rig::startedHost(*modules->vst2(), 44100.0f, kFrames);
    auto lv2 = modules->lv2(44100.0, kFrames);
    ASSERT_TRUE(vst2 && lv2);
    const std::vector<SceneBlock> scene = noteScene();
    const std::vector<float> expected = renderVst2(*vst2, scene, kFrames, 7);
    const std::vector<float> actual = renderLv2(*lv2, scene, kFrames, 7);
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_EQ(firstDifference(actual, expected), expected.size());
    EXPECT_GT(wetSamples(expected, scene.size(), kFrames, 7), std::size_t(kFrames) * 10);
}

// A tempo change inside a run applies at its frame, not at the run's start: a repeat that
// starts after the change plays its slice at the new tempo, one that starts before it at the
// old one.
TEST_F(Lv2FidelityTest, ATempoChangeTakesEffectAtItsFrame) {
    constexpr int32_t kFrames = 1024;
    auto render = [](int32_t tempoFrame) {
        std::vector<SceneBlock> scene(12);
        scene[3].changes = {{800, kRepeat, 1.0f, 1.0f}};
        if (tempoFrame >= 0)
            scene[3].tempos = {{tempoFrame, 60.0f}};
        else
            scene[4].tempos = {{0, 60.0f}};
        auto lv2 = modules->lv2(44100.0, kFrames);
        return lv2 ? renderLv2(*lv2, scene, kFrames, 5) : std::vector<float>{};
    };
    const std::vector<float> unchanged = render(-1);
    ASSERT_FALSE(unchanged.empty());
    EXPECT_GT(wetSamples(unchanged, 12, kFrames, 5), std::size_t(kFrames));
    EXPECT_NE(firstDifference(render(700), unchanged), unchanged.size());
    EXPECT_EQ(firstDifference(render(900), unchanged), unchanged.size());
}

// A transport without a usable tempo (0, negative, not a number) leaves the last tempo playing.
TEST_F(Lv2FidelityTest, AnUnusableTempoKeepsTheLastOne) {
    constexpr int32_t kFrames = 512;
    auto render = [](std::vector<std::pair<int32_t, float>> tempos) {
        std::vector<SceneBlock> scene(20);
        scene[2].tempos = std::move(tempos);
        scene[3].changes = {{100, kRepeat, 1.0f, 1.0f}};
        auto lv2 = modules->lv2(44100.0, kFrames);
        return lv2 ? renderLv2(*lv2, scene, kFrames, 9) : std::vector<float>{};
    };
    const std::vector<float> plain = render({});
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(firstDifference(render({{0, 0.0f}, {10, -60.0f}, {20, std::nanf("")}}), plain),
              plain.size());
    EXPECT_NE(firstDifference(render({{0, 70.0f}}), plain), plain.size());
}

TEST_F(Lv2FidelityTest, EveryRateAndBlockSizeRendersAsVst2Does) {
    const double rates[] = {8000, 11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000};
    const int32_t sizes[] = {1, 7, 64, 256, 257, 1024, 4096};
    for (double rate : rates) {
        for (int32_t size : sizes) {
            auto vst2 = rig::startedHost(*modules->vst2(), float(rate), size);
            auto lv2 = modules->lv2(rate, size);
            ASSERT_TRUE(vst2 && lv2);
            const auto blocks = static_cast<std::size_t>(std::max(12000 / size, 3));
            std::vector<SceneBlock> scene(blocks);
            scene[0].midi = {{0, 0x90, 48, 100}};
            scene[blocks / 2].midi = {{0, 0x80, 48, 0}};
            scene[blocks / 2].changes = {{0, kRepeat, 1.0f, 1.0f}};
            scene[blocks - 1].changes = {{0, kRepeat, 0.0f, 0.0f}};
            const std::vector<float> expected = renderVst2(*vst2, scene, size, 3);
            const std::vector<float> actual = renderLv2(*lv2, scene, size, 3);
            ASSERT_EQ(firstDifference(actual, expected), expected.size())
                << "rate " << rate << ", block " << size;
            ASSERT_TRUE(rig::allFinite(actual));
        }
    }
}

// A host that announces no largest block may run any length: the plug-in cuts long runs, and
// sounds as VST 2 does with blocks that long.
TEST_F(Lv2FidelityTest, LongRunsWithoutAnAnnouncedBlockRenderAsVst2Does) {
    for (int32_t size : {4097, 10000, 20000}) {
        auto vst2 = rig::startedHost(*modules->vst2(), 48000.0f, size);
        auto lv2 = modules->lv2(48000.0, 0);
        ASSERT_TRUE(vst2 && lv2);
        std::vector<SceneBlock> scene(6);
        scene[0].midi = {{4500 % size, 0x90, 50, 100}};
        scene[2].changes = {{0, kRepeat, 1.0f, 1.0f}};
        scene[2].midi = {{size - 1, 0x80, 50, 0}};
        scene[4].changes = {{0, kRepeat, 0.0f, 0.0f}};
        const std::vector<float> expected = renderVst2(*vst2, scene, size, 11);
        const std::vector<float> actual = renderLv2(*lv2, scene, size, 11);
        ASSERT_EQ(firstDifference(actual, expected), expected.size()) << "run " << size;
        EXPECT_GT(wetSamples(expected, scene.size(), size, 11), std::size_t(size));
    }
}

// Hosts may connect each output to its input's buffer (the plug-in is not lv2:inPlaceBroken):
// the output is the same as with separate buffers.
TEST_F(Lv2FidelityTest, InPlaceBuffersRenderAsSeparateOnesDo) {
    constexpr int32_t kFrames = 256;
    auto separate = modules->lv2(48000.0, kFrames);
    auto shared = modules->lv2(48000.0, kFrames);
    ASSERT_TRUE(separate && shared);
    rig::Random random(12);
    rig::StereoBuffers buffers(kFrames);
    std::vector<float> inPlace[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::size_t wet = 0;
    for (int block = 0; block < 60; ++block) {
        buffers.fillNoise(random);
        for (int c = 0; c < 2; ++c)
            inPlace[c] = buffers.in[c];
        for (Lv2Instance* instance : {separate.get(), shared.get()}) {
            instance->control(kFilter) = 2.0f;
            instance->control(kCutoff) = 0.3f;
            if (block == 20)
                instance->midi(30, 0x90, 51, 100);
        }
        const float* in[2] = {buffers.inputs[0], buffers.inputs[1]};
        separate->run(in, buffers.outputs, kFrames);
        float* both[2] = {inPlace[0].data(), inPlace[1].data()};
        shared->run(both, both, kFrames);
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(
                std::memcmp(inPlace[c].data(), buffers.out[c].data(), kFrames * sizeof(float)), 0)
                << "block " << block;
            for (int32_t i = 0; i < kFrames; ++i)
                wet += buffers.out[c][std::size_t(i)] != buffers.in[c][std::size_t(i)];
        }
    }
    EXPECT_GT(wet, std::size_t(kFrames) * 10);
}

// Control values by LV2's rules: a toggle above 0 is on (the engine gets exactly 1), an
// enumeration is rounded to its nearest entry and clamped, a continuous value is clamped.
TEST_F(Lv2FidelityTest, ControlValuesReachTheEngineByLv2Rules) {
    struct Case {
        int32_t index;
        float port;
        float vst2;
    };
    const Case cases[] = {
        {kRepeat, 0.3f, 1.0f},     {kRepeat, 1e-6f, 1.0f},       {kRepeat, -0.5f, 0.0f},
        {kMode, 1.4f, 1.0f / 128}, {kMode, 1.6f, 2.0f / 128},    {kMode, 7.0f, 2.0f / 128},
        {kMode, -3.0f, 0.0f},      {kFilter, 0.51f, 1.0f / 128}, {kFilter, 2.49f, 2.0f / 128},
        {kPosition, 1.5f, 1.0f},   {kPosition, -1.0f, 0.0f},     {kCutoff, 0.25f, 0.25f},
    };
    constexpr int32_t kFrames = 256;
    for (const Case& c : cases) {
        auto vst2 = rig::startedHost(*modules->vst2(), 44100.0f, kFrames);
        auto lv2 = modules->lv2(44100.0, kFrames);
        ASSERT_TRUE(vst2 && lv2);
        std::vector<SceneBlock> scene(60);
        // A repeat from a note, or from the switch when the switch is the case.
        scene[0].changes = {{0, kFilter, 1.0f / 128, 1.0f}, {0, kCutoff, 0.4f, 0.4f}};
        scene[0].changes.push_back({0, c.index, c.vst2, c.port});
        scene[20].midi = {{10, 0x90, 50, 100}};
        const std::vector<float> expected = renderVst2(*vst2, scene, kFrames, 2);
        const std::vector<float> actual = renderLv2(*lv2, scene, kFrames, 2);
        EXPECT_EQ(firstDifference(actual, expected), expected.size())
            << "parameter " << c.index << ", port value " << c.port;
    }
}

} // namespace

// SPDX-License-Identifier: MIT
// The instance core as a format layer drives it: parameter changes at a sample of the block,
// tempo handling, state bytes and parameter kinds.
#include "core/RepeatInstance.h"

#include "core/SkinCatalogue.h"
#include "platform/os/ModulePath.h"
#include "platform/os/Registry.h"
#include "tests/shell/FreshSettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFrames = 512;

float signalAt(int64_t t) {
    return static_cast<float>((t * 7919) % 10007) / 10007.0f - 0.5f;
}

class RepeatInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(instance->isUsable());
        instance->setSampleRate(44100.0);
        instance->setBlockSize(kFrames);
        for (int i = 0; i < 20; ++i) // more than a quarter beat recorded
            block();
    }

    // One block of the test signal; answers the left output.
    std::vector<float> block(double tempo = 120.0) {
        std::vector<float> left(kFrames), right(kFrames), outL(kFrames), outR(kFrames);
        for (int32_t i = 0; i < kFrames; ++i) {
            left[std::size_t(i)] = signalAt(time + i);
            right[std::size_t(i)] = -signalAt(time + i);
        }
        const float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        instance->process(inputs, outputs, kFrames, tempo);
        time += kFrames;
        return outL;
    }

    FreshSettingsStore store{KESTRA_TEST_WORK_DIR};
    std::unique_ptr<RepeatInstance> instance = std::make_unique<RepeatInstance>();
    int64_t time = 0;
};

TEST_F(RepeatInstanceTest, AQueuedParameterChangeActsAtItsSample) {
    const int64_t start = time;
    ASSERT_TRUE(instance->queueParameter(100, kSlotRepeat, 1.0f));
    EXPECT_EQ(instance->parameter(kSlotRepeat), 0.0f) << "not before its block";
    const std::vector<float> out = block();
    EXPECT_EQ(instance->parameter(kSlotRepeat), 1.0f);
    for (int32_t i = 0; i < 100; ++i)
        ASSERT_EQ(out[std::size_t(i)], signalAt(start + i)) << "dry before the change, " << i;
    // Position 0 is a quarter beat at 120 beats per minute: 5512 samples.
    for (int32_t i = 100; i < kFrames; ++i)
        ASSERT_EQ(out[std::size_t(i)], signalAt(start + i - 5512)) << "the switch repeat, " << i;
}

// The caller keeps what a full queue refuses (the plug-in layer renders up to its sample and
// queues it again), so the refusal changes nothing.
TEST_F(RepeatInstanceTest, AnEventThatFindsTheQueueFullIsRefusedAndChangesNothing) {
    for (int i = 0; i < kEventQueueSize; ++i)
        ASSERT_TRUE(instance->queueMidi(1 << 30, 0xB0, 64, 0));
    EXPECT_FALSE(instance->queueMidi(0, 0x90, 50, 100));
    EXPECT_FALSE(instance->queueParameter(200, 3, 0.5f));
    EXPECT_EQ(instance->parameter(3), 0.0f);
    EXPECT_FALSE(instance->queueParameter(0, kNumParams, 0.5f)) << "no such parameter";
}

TEST_F(RepeatInstanceTest, TempoIsKeptUnlessThePositiveFiniteHostTempoMoves) {
    const struct {
        double tempo;
        float kept;
    } cases[] = {{120.0005, 120.0f}, {0.0, 120.0f},      {-90.0, 120.0f},
                 {NAN, 120.0f},      {INFINITY, 120.0f}, {97.5, 97.5f}};
    for (const auto& c : cases) {
        block(120.0);
        block(c.tempo);
        EXPECT_EQ(instance->tempo(), c.kept) << c.tempo;
    }
}

TEST_F(RepeatInstanceTest, StateBytesAreTheChunkSizesAndOtherSizesAreRefused) {
    EXPECT_EQ(instance->bankBytes().size(), 393728u);
    EXPECT_EQ(instance->programBytes().size(), 3076u);
    instance->setParameter(4, 0.75f);
    const std::vector<std::byte> program(instance->programBytes().begin(),
                                         instance->programBytes().end());
    instance->setParameter(4, 0.25f);
    EXPECT_FALSE(instance->loadProgram(program.data(), program.size() - 1));
    EXPECT_EQ(instance->parameter(4), 0.25f) << "a refused load changes nothing";
    EXPECT_TRUE(instance->loadProgram(program.data(), program.size()));
    EXPECT_EQ(instance->parameter(4), 0.75f);
    EXPECT_FALSE(instance->loadBank(program.data(), program.size()));
}

// Kinds and menu entries come from the layout beside the module: one is written for the test and
// the module path pointed at it, with a stored skin choice, as an installed plug-in finds it.
TEST(RepeatInstanceKinds, SwitchesAndMenusAnswerWhatTheyAre) {
    FreshSettingsStore store{KESTRA_TEST_WORK_DIR};
    const std::filesystem::path base =
        std::filesystem::path(KESTRA_TEST_WORK_DIR) / "instance-kinds";
    std::filesystem::create_directories(base / "KestraSkins");
    std::ofstream(base / "KestraSkins" / "param.txt")
        << "0 Mode Menu 0 1 1 Beats,Fine,Pitched$ 0 0 2 1\n"
           "3 Position Knob 0 1 1 Slice$ 0 0 127 1\n"
           "5 Repeat SliderH 0 1 1 Switch$ 0 0 1 0\n"
           "7 Filter Menu 0 1 1 Off,Low-pass,$ 0 0 2 1\n";
    RegistryKey key;
    ASSERT_TRUE(key.createForSet(kSkinRegistryKey));
    ASSERT_TRUE(key.setStringValue(kSkinRegistryValue, "0", 1));
    key.close();
    const std::string saved = gModulePath;
    std::snprintf(gModulePath, sizeof gModulePath, "%s", (base / "Kestra.so").string().c_str());
    const auto instance = std::make_unique<RepeatInstance>();
    std::snprintf(gModulePath, sizeof gModulePath, "%s", saved.c_str());

    EXPECT_EQ(instance->parameterKind(0), ParameterKind::Menu);
    EXPECT_EQ(instance->parameterKind(3), ParameterKind::Continuous);
    EXPECT_EQ(instance->parameterKind(5), ParameterKind::Switch);
    EXPECT_EQ(instance->parameterKind(6), ParameterKind::Switch);
    EXPECT_EQ(instance->parameterKind(7), ParameterKind::Menu);
    EXPECT_EQ(instance->parameterKind(kNumParams), ParameterKind::Continuous);
    EXPECT_EQ(instance->menuEntryCount(0), 3);
    EXPECT_EQ(instance->menuEntryCount(7), 3) << "an empty last piece is an entry";
    EXPECT_EQ(instance->menuEntryCount(3), 0);
    char name[8];
    ASSERT_TRUE(instance->menuEntryName(7, 1, name, sizeof name));
    EXPECT_STREQ(name, "Low-pas") << "cut to the buffer";
    ASSERT_TRUE(instance->menuEntryName(0, 2, name, sizeof name));
    EXPECT_STREQ(name, "Pitched");
    EXPECT_FALSE(instance->menuEntryName(0, 3, name, sizeof name));
    EXPECT_FALSE(instance->menuEntryName(3, 0, name, sizeof name));
    EXPECT_EQ(RepeatInstance::menuEntryValue(2), 2.0f / 128.0f);
    // The menu value selects the entry: 2 / 128 is the third filter entry for the engine.
    instance->setParameter(7, RepeatInstance::menuEntryValue(2));
    EXPECT_EQ(instance->controls().slots[7].mapped(), 2.0f);
}

} // namespace

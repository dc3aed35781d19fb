// The instance's host-value and block-size handling, seen from inside.
#include "shell/RepeatEffect.h"

#include "engine/HostValues.h"
#include "shell/FactoryPrograms.h"
#include "tests/shell/FreshSettingsStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

intptr_t VSTCALLBACK quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

class RepeatEffectTest : public ::testing::Test {
protected:
    FreshSettingsStore store{KESTRA_TEST_WORK_DIR};
    std::unique_ptr<RepeatEffect> effect = std::make_unique<RepeatEffect>(quietHost);
};

TEST_F(RepeatEffectTest, SampleRateIsTruncatedIntoTheProcessWideValue) {
    effect->setSampleRate(44100.9f);
    EXPECT_EQ(gSampleRate.load(), 44100);
    EXPECT_FLOAT_EQ(effect->getSampleRate(), 44100.9f) << "the base keeps the fraction";
    effect->setSampleRate(48000.5f);
    EXPECT_EQ(gSampleRate.load(), 48000);
    effect->setSampleRate(44100.0f);
}

TEST_F(RepeatEffectTest, BlockSizeReachesTheEngineAndZeroIsIgnored) {
    effect->setBlockSize(512);
    EXPECT_EQ(effect->getBlockSize(), 512);
    EXPECT_EQ(effect->repeatEngine().blockSize(), 512);
    effect->setBlockSize(0);
    EXPECT_EQ(effect->getBlockSize(), 512);
    EXPECT_EQ(effect->repeatEngine().blockSize(), 512);
}

TEST_F(RepeatEffectTest,
       ConstructionLeavesTheFactoryProgramsAndOtherwiseFreshOnesAndTheQueueEmpty) {
    EXPECT_TRUE(effect->hasProgramBank());
    EXPECT_EQ(effect->midiEvents().eventCount, 0);
    for (int i = 0; i < kEventQueueSize; ++i)
        EXPECT_FALSE(effect->midiEvents().isPending(i));
    void* data = nullptr;
    ASSERT_EQ(effect->getChunk(&data, false), kBankChunkSize);
    const auto* bank = static_cast<const ProgramRecord*>(data);
    for (int p = 0; p < kNumPrograms; ++p) {
        EXPECT_EQ(bank[p].spare, 0);
        if (p >= 1 && p <= kNumFactoryPrograms) {
            EXPECT_STRNE(bank[p].name, "Initpatch");
            EXPECT_EQ(bank[p].values[kSlotRepeat], 1.0f) << "a factory program plays at once";
            continue;
        }
        EXPECT_STREQ(bank[p].name, "Initpatch");
        for (float value : bank[p].values)
            ASSERT_EQ(value, 0.0f);
    }
    EXPECT_EQ(effect->repeatEngine().heldNotes(), 0);
}

} // namespace

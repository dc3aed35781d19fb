// The instance's sample-rate, tempo and block-size handling, seen from inside.
#include "formats/vst2/RepeatEffect.h"

#include "tests/shell/FreshSettingsStore.h"

#include <gtest/gtest.h>

#include <limits>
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

TEST_F(RepeatEffectTest, SampleRateIsTruncatedIntoTheInstancesOwnValue) {
    auto other = std::make_unique<RepeatEffect>(quietHost);
    effect->setSampleRate(44100.9f);
    other->setSampleRate(96000.0f);
    EXPECT_EQ(effect->repeatInstance().sampleRate(), 44100);
    EXPECT_EQ(other->repeatInstance().sampleRate(), 96000) << "each instance keeps its own";
    EXPECT_FLOAT_EQ(effect->getSampleRate(), 44100.9f) << "the base keeps the fraction";
    effect->setSampleRate(48000.5f);
    EXPECT_EQ(effect->repeatInstance().sampleRate(), 48000);
    EXPECT_EQ(other->repeatInstance().sampleRate(), 96000);
    for (float unusable : {3e9f, -3e9f, std::numeric_limits<float>::quiet_NaN()}) {
        effect->setSampleRate(unusable);
        EXPECT_EQ(effect->repeatInstance().sampleRate(), 48000) << unusable;
    }
}

TEST_F(RepeatEffectTest, BlockSizeReachesTheEngineAndZeroIsIgnored) {
    effect->setBlockSize(512);
    EXPECT_EQ(effect->getBlockSize(), 512);
    EXPECT_EQ(effect->repeatInstance().engine().blockSize(), 512);
    effect->setBlockSize(0);
    EXPECT_EQ(effect->getBlockSize(), 512);
    EXPECT_EQ(effect->repeatInstance().engine().blockSize(), 512);
}

TEST_F(RepeatEffectTest, ConstructionLeavesEveryProgramFreshAndTheQueueEmpty) {
    EXPECT_TRUE(effect->isUsable());
    EXPECT_EQ(effect->repeatInstance().events().eventCount, 0);
    for (int i = 0; i < kEventQueueSize; ++i)
        EXPECT_FALSE(effect->repeatInstance().events().isPending(i));
    void* data = nullptr;
    ASSERT_EQ(effect->getChunk(&data, false), kBankChunkSize);
    const auto* bank = static_cast<const ProgramRecord*>(data);
    for (int p = 0; p < kNumPrograms; ++p) {
        EXPECT_STREQ(bank[p].name, "Initpatch");
        EXPECT_EQ(bank[p].spare, 0);
        for (float value : bank[p].values)
            ASSERT_EQ(value, 0.0f);
    }
    EXPECT_EQ(effect->repeatInstance().engine().heldNotes(), 0);
}

} // namespace

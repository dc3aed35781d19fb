// SPDX-License-Identifier: MIT
// The VST 2 layer seen from inside: sample rate and block size reaching the instance, fresh
// state, and the editor's edits reaching the host.
#include "formats/vst2/RepeatEffect.h"
#include "formats/vst2/VstEditorBridge.h"

#include "core/FactoryPrograms.h"
#include "tests/shell/FreshSettingsStore.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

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

TEST_F(RepeatEffectTest,
       ConstructionLeavesTheFactoryProgramsAndOtherwiseFreshOnesAndTheQueueEmpty) {
    EXPECT_TRUE(effect->isUsable());
    EXPECT_EQ(effect->repeatInstance().events().pendingCount(), 0);
    void* data = nullptr;
    ASSERT_EQ(effect->getChunk(&data, false), kBankChunkSize);
    const auto* bank = static_cast<const ProgramRecord*>(data);
    for (int p = 0; p < kNumPrograms; ++p) {
        EXPECT_EQ(bank[p].spare, 0);
        if (p >= 1 && p <= kNumFactoryPrograms) {
            EXPECT_STRNE(bank[p].name, "Initpatch");
            EXPECT_EQ(bank[p].values[kSlotRepeat], 0.0f)
                << "a factory program waits for its switch, so it never silences a track";
            continue;
        }
        EXPECT_STREQ(bank[p].name, "Initpatch");
        for (float value : bank[p].values)
            ASSERT_EQ(value, 0.0f);
    }
    EXPECT_EQ(effect->repeatInstance().engine().heldNotes(), 0);
}

struct HostCall {
    int32_t opcode;
    int32_t index;
    float opt;
    bool operator==(const HostCall&) const = default;
};
std::vector<HostCall> gEditCalls;

intptr_t VSTCALLBACK recordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*,
                                   float opt) {
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit ||
        opcode == audioMasterEndEdit || opcode == audioMasterIdle)
        gEditCalls.push_back({opcode, index, opt});
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The editor's gestures reach the effect's editor bridge: a gesture becomes begin edit,
// automation (with the value applied) and end edit, and a mouse loop's idle pass the host's idle.
TEST(VstEditorBridgeTest, EditsBecomeTheHostsEditCalls) {
    FreshSettingsStore store{KESTRA_TEST_WORK_DIR};
    gEditCalls.clear();
    RepeatEffect effect(recordingHost);
    auto* sink = dynamic_cast<EditSink*>(effect.getEditor());
    ASSERT_NE(sink, nullptr);
    sink->beginGesture(4);
    sink->changeValue(4, 0.75f);
    EXPECT_EQ(effect.getParameter(4), 0.75f);
    sink->endGesture(4);
    sink->hostIdle();
    EXPECT_EQ(gEditCalls, (std::vector<HostCall>{{audioMasterBeginEdit, 4, 0.0f},
                                                 {audioMasterAutomate, 4, 0.75f},
                                                 {audioMasterEndEdit, 4, 0.0f},
                                                 {audioMasterIdle, 0, 0.0f}}));
}

} // namespace

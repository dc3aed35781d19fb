// SPDX-License-Identifier: MIT
// The instance as a host sees it, through the built module's entry point and dispatcher.
#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class BinaryInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        library = PluginLibrary::load(KESTRA_PLUGIN_PATH, &error);
        ASSERT_TRUE(library) << error;
        host = std::make_unique<PluginHost>(*library);
    }

    AEffect* openEffect() {
        AEffect* effect = host->open();
        EXPECT_NE(effect, nullptr);
        return effect;
    }

    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<PluginHost> host;
};

TEST_F(BinaryInterfaceTest, VersionAnsweredZeroGivesNoInstance) {
    host->versionAnswer = 0;
    EXPECT_EQ(host->open(), nullptr);
    EXPECT_EQ(host->callCount(audioMasterVersion), 1);
}

TEST_F(BinaryInterfaceTest, FreshDescription) {
    AEffect* effect = openEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, 0x56737450);
    EXPECT_EQ(effect->numPrograms, 128);
    EXPECT_EQ(effect->numParams, 10);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->uniqueID, 0x4B535441); // 'KSTA'
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_FLOAT_EQ(effect->ioRatio, 1.0f);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_EQ(effect->processDoubleReplacing, nullptr);
    EXPECT_EQ(effect->flags & effFlagsCanReplacing, effFlagsCanReplacing);
    EXPECT_EQ(effect->flags & effFlagsProgramChunks, effFlagsProgramChunks);
    EXPECT_EQ(effect->flags & (effFlagsHasVu | effFlagsHasClip | effFlagsIsSynth), 0);
}

TEST_F(BinaryInterfaceTest, IdentityTexts) {
    ASSERT_NE(openEffect(), nullptr);
    EXPECT_EQ(host->text(effGetEffectName), "Kestra");
    EXPECT_EQ(host->text(effGetProductString), "Kestra");
    EXPECT_EQ(host->text(effGetVendorString), "QNFS");
    EXPECT_EQ(host->dispatch(effGetVendorVersion), 1000);
    EXPECT_EQ(host->dispatch(effGetEffectName, 0, 0, nullptr), 0);
    EXPECT_EQ(host->dispatch(effGetVstVersion), 2300);
    EXPECT_EQ(host->dispatch(effGetPlugCategory), 0);
}

TEST_F(BinaryInterfaceTest, CanDoAnswersOneOrMinusOne) {
    ASSERT_NE(openEffect(), nullptr);
    const struct {
        const char* text;
        intptr_t answer;
    } cases[] = {
        {"receiveVstEvents", 1},    {"receiveVstMidiEvent", 1},
        {"receiveVstTimeInfo", -1}, {"", -1},
        {"ReceiveVstEvents", -1},   {"sendVstEvents", -1},
        {"receiveVstEventsX", -1},  {"bypass", -1},
    };
    for (const auto& c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        EXPECT_EQ(host->dispatch(effCanDo, 0, 0, text), c.answer) << '"' << c.text << '"';
    }
}

TEST_F(BinaryInterfaceTest, OutputPins) {
    ASSERT_NE(openEffect(), nullptr);
    for (int32_t pin : {0, 1}) {
        VstPinProperties properties;
        std::memset(&properties, 0x5A, sizeof properties);
        ASSERT_EQ(host->dispatch(effGetOutputProperties, pin, 0, &properties), 1);
        EXPECT_STREQ(properties.label, pin == 0 ? "Vstx 1" : "Vstx 2");
        EXPECT_EQ(properties.flags, 3);
        EXPECT_EQ(properties.arrangementType, 0x5A5A5A5A) << "untouched";
        EXPECT_EQ(properties.shortLabel[0], 0x5A) << "untouched";
    }
    for (int32_t pin : {2, 3, -1}) {
        VstPinProperties properties;
        std::memset(&properties, 0x5A, sizeof properties);
        VstPinProperties before = properties;
        EXPECT_EQ(host->dispatch(effGetOutputProperties, pin, 0, &properties), 0);
        EXPECT_EQ(std::memcmp(&properties, &before, sizeof properties), 0);
    }
    VstPinProperties input{};
    EXPECT_EQ(host->dispatch(effGetInputProperties, 0, 0, &input), 0);
}

TEST_F(BinaryInterfaceTest, ResumeRequestsMidiEveryTime) {
    ASSERT_NE(openEffect(), nullptr);
    EXPECT_EQ(host->callCount(audioMasterWantMidi), 0) << "constructed suspended";
    host->dispatch(effMainsChanged, 0, 1);
    host->dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(host->callCount(audioMasterWantMidi), 2);
    host->dispatch(effMainsChanged, 0, 0);
    EXPECT_EQ(host->callCount(audioMasterWantMidi), 2);
}

TEST_F(BinaryInterfaceTest, NullPointersAreAnsweredWithZero) {
    ASSERT_NE(openEffect(), nullptr);
    const int32_t pointerOpcodes[] = {
        effSetProgramName,
        effGetProgramName,
        effGetParamLabel,
        effGetParamDisplay,
        effGetParamName,
        effEditGetRect,
        effGetChunk,
        effSetChunk,
        effProcessEvents,
        effGetInputProperties,
        effGetOutputProperties,
        effGetEffectName,
        effGetVendorString,
        effGetProductString,
        effGetProgramNameIndexed,
        effCanDo,
    };
    for (int32_t opcode : pointerOpcodes)
        EXPECT_EQ(host->dispatch(opcode, 0, 3076, nullptr), 0) << "opcode " << opcode;
    for (int32_t opcode : {9, 20, 44, 56, 77, 1000, -1})
        EXPECT_EQ(host->dispatch(opcode, 0, 0, nullptr), 0) << "opcode " << opcode;
    AEffect* effect = host->effect();
    EXPECT_EQ(effect->dispatcher(nullptr, effGetVendorVersion, 0, 0, nullptr, 0.0f), 0);
    effect->processReplacing(nullptr, nullptr, nullptr, 64);
    effect->process(nullptr, nullptr, nullptr, 64);
    effect->setParameter(nullptr, 0, 0.5f);
    EXPECT_EQ(effect->getParameter(nullptr, 0), 0.0f);
}

TEST_F(BinaryInterfaceTest, CloseDeletesTheInstance) {
    ASSERT_NE(openEffect(), nullptr);
    EXPECT_EQ(host->close(), 1);
    // The leak checker of the sanitizer build proves the deletion; a second instance from the
    // same module still opens afterwards.
    PluginHost second(*library);
    EXPECT_NE(second.open(), nullptr);
}

} // namespace

// SPDX-License-Identifier: MIT
// What plug-in scanners do that a well-behaved host does not: Qtractor's scanner answers the
// version query with 2, asks for the category before effOpen and leaves a second instance open
// while it probes the first. The plug-in must serve each of them as any other host.
#include "host/PluginHost.h"

#include <gtest/gtest.h>

namespace {

class ScanningHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        library = PluginLibrary::load(KESTRA_PLUGIN_PATH, &error);
        ASSERT_TRUE(library) << error;
    }

    std::unique_ptr<PluginLibrary> library;
};

TEST_F(ScanningHostTest, AnyNonZeroVersionAnswerGivesAnInstance) {
    for (intptr_t version : {1, 2, 2400, -1}) {
        PluginHost host(*library);
        host.versionAnswer = version;
        AEffect* effect = host.open();
        ASSERT_NE(effect, nullptr) << "version answer " << version;
        EXPECT_EQ(effect->numParams, 10);
        EXPECT_EQ(host.text(effGetEffectName), "Kestra");
    }
}

TEST_F(ScanningHostTest, QueriesBeforeOpenAreAnswered) {
    PluginHost host(*library);
    host.versionAnswer = 2;
    ASSERT_NE(host.open(), nullptr);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), 0);
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2300);
    EXPECT_EQ(host.text(effGetVendorString), "QNFS");
    host.dispatch(effOpen);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), 0);
    EXPECT_EQ(host.text(effGetEffectName), "Kestra");
}

TEST_F(ScanningHostTest, TwoInstancesLiveSideBySide) {
    PluginHost first(*library);
    PluginHost second(*library);
    AEffect* firstEffect = first.open();
    AEffect* secondEffect = second.open();
    ASSERT_NE(firstEffect, nullptr);
    ASSERT_NE(secondEffect, nullptr);
    EXPECT_NE(firstEffect, secondEffect);
    first.dispatch(effOpen);
    second.dispatch(effOpen);
    second.dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(first.close(), 1);
    // The survivor still answers after the other instance is gone.
    EXPECT_EQ(second.text(effGetProductString), "Kestra");
    EXPECT_EQ(second.callCount(audioMasterWantMidi), 1);
    EXPECT_EQ(first.callCount(audioMasterWantMidi), 0);
}

} // namespace

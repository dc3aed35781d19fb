// SPDX-License-Identifier: MIT
// The very first instance on a machine or account, before the settings store knows a skin: a
// copy of the built module in a folder of its own with the shipped KestraSkins beside it, an empty
// settings store, and a home directory without skins. Its layout and its editor must be the ones
// every later instance has.
#include "tests/binary/ModuleCopy.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FirstLoadTest : public ModuleCopy {
protected:
    // The ten parameter names of an instance.
    static std::vector<std::string> names(PluginHost& host) {
        std::vector<std::string> result;
        for (int32_t i = 0; i < 10; ++i)
            result.push_back(host.text(effGetParamName, i));
        return result;
    }
};

TEST_F(FirstLoadTest, WithoutSkinsInTheFallbackTheFirstInstanceUsesTheModulesOwnFolder) {
    loadModule();
    PluginHost first(*library);
    ASSERT_NE(first.open(), nullptr);
    const std::vector<std::string> firstNames = names(first);
    const std::vector<char> firstPicture = editorPicture(first);
    first.close();

    // The first instance stored the skin choice; this one finds the skins through it.
    PluginHost second(*library);
    ASSERT_NE(second.open(), nullptr);
    EXPECT_EQ(firstNames, names(second));
    EXPECT_EQ(firstNames[0], "Mode");
    EXPECT_EQ(firstNames[9], "Resonance");
    for (const std::string& name : firstNames)
        EXPECT_NE(name, "Undefined");
    ASSERT_FALSE(firstPicture.empty());
    EXPECT_EQ(firstPicture, editorPicture(second)) << "the first editor is not the complete one";
    second.close();

    // Without any skins the editor is another picture (no background, no controls).
    fs::rename(skins, base / "moved-away");
    PluginHost bare(*library);
    ASSERT_NE(bare.open(), nullptr);
    EXPECT_EQ(bare.text(effGetParamName, 0), "Undefined");
    EXPECT_NE(firstPicture, editorPicture(bare));
}

#ifndef _WIN32
// On Linux the fallback is the running user's ~/.vst/, found when the instance starts.
TEST_F(FirstLoadTest, SkinsInTheRunningUsersVstFolderServeTheFirstInstance) {
    fs::create_directories(home / ".vst");
    fs::copy(fs::path(KESTRA_FIXTURE_DIR) / "module" / "KestraSkins", home / ".vst" / "KestraSkins",
             fs::copy_options::recursive);
    loadModule();
    PluginHost first(*library);
    ASSERT_NE(first.open(), nullptr);
    EXPECT_EQ(first.text(effGetParamName, 0), "FixtureMode");
    first.close();
    PluginHost second(*library);
    ASSERT_NE(second.open(), nullptr);
    EXPECT_EQ(second.text(effGetParamName, 0), "Mode") << "the skins beside the module";
}
#endif

} // namespace

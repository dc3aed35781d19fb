// The very first instance on a machine or account, before the settings store knows a skin: a
// copy of the built module in a folder of its own with the shipped KestraSkins beside it, an empty
// settings store, and a home directory without skins. Its layout and its editor must be the ones
// every later instance has.
#include "host/PluginHost.h"
#include "tests/editor/SkinFiles.h"
#include "tests/shell/FreshSettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class FirstLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        base = fs::path(KESTRA_TEST_WORK_DIR) / ("first-load-" + name);
        fs::remove_all(base);
        const fs::path folder = base / "module";
        fs::create_directories(folder);
        const fs::path built = fs::path(KESTRA_PLUGIN_PATH);
        module = folder / built.filename();
        fs::copy_file(built, module);
        fs::copy(built.parent_path() / "KestraSkins", folder / "KestraSkins",
                 fs::copy_options::recursive);
        home = base / "home";
        fs::create_directories(home);
        oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        fixtures::setEnvironment("HOME", home.string());
        snapshot = base / "editor.png";
        fixtures::setEnvironment("KESTRA_GUI", "headless");
        fixtures::setEnvironment("KESTRA_GUI_SNAPSHOT", snapshot.string());
    }

    void TearDown() override {
        library.reset();
        fixtures::setEnvironment("KESTRA_GUI_SNAPSHOT", "");
        fixtures::setEnvironment("KESTRA_GUI", "");
        fixtures::setEnvironment("HOME", oldHome);
    }

    void loadModule() {
        std::string error;
        library = PluginLibrary::load(module.string(), &error);
        ASSERT_TRUE(library) << error;
    }

    // The ten parameter names of an instance.
    static std::vector<std::string> names(PluginHost& host) {
        std::vector<std::string> result;
        for (int32_t i = 0; i < 10; ++i)
            result.push_back(host.text(effGetParamName, i));
        return result;
    }

    // The picture of the instance's editor after one idle pass, as the headless window keeps it.
    std::vector<char> editorPicture(PluginHost& host) {
        fs::remove(snapshot);
        EXPECT_EQ(host.dispatch(effEditOpen), 1);
        host.dispatch(effEditIdle);
        host.dispatch(effEditClose);
        return fileBytes(snapshot);
    }

    FreshSettingsStore store{KESTRA_TEST_WORK_DIR};
    fs::path base, module, home, snapshot;
    std::string oldHome;
    std::unique_ptr<PluginLibrary> library;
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
    fs::rename(module.parent_path() / "KestraSkins", base / "moved-away");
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

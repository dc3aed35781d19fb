// Where an instance looks for its skins and layout: a copy of the built module in a folder of
// its own, with a KestraSkins folder beside it, an empty settings store and a home directory
// without skins.
#include "tests/binary/PluginFixture.h"

#include "platform/os/Registry.h"
#include "tests/binary/AudioStream.h"
#include "tests/editor/SkinFiles.h"
#include "tests/shell/FreshSettingsStore.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class SkinSettingsTest : public PluginFixture {
protected:
    void SetUp() override {
        const fs::path folder = fs::path(KESTRA_TEST_WORK_DIR) / "module-copy";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path module = fs::path(KESTRA_PLUGIN_PATH);
        fs::copy_file(module, folder / module.filename());
        fs::copy(fs::path(KESTRA_FIXTURE_DIR) / "module" / "KestraSkins", folder / "KestraSkins",
                 fs::copy_options::recursive);
        copyPath = (folder / module.filename()).string();
        fs::create_directories(folder / "home");
        oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        fixtures::setEnvironment("HOME", (folder / "home").string());
        load(copyPath);
    }

    void TearDown() override {
        host.reset();
        library.reset();
        fixtures::setEnvironment("HOME", oldHome);
    }

    std::string storedIndex() {
        RegistryKey key;
        if (!key.openForQuery("Software\\Quenfield\\Kestra"))
            return "<no key>";
        char text[16];
        uint32_t length = 0;
        if (!key.queryValue("iCurSkin", text, sizeof text, &length))
            return "<no value>";
        // The text up to its length; the Windows ANSI query may add a terminator of its own.
        return std::string(text, strnlen(text, length));
    }

    // The settings store is emptied before the fixture opens its first instance.
    FreshSettingsStore store{KESTRA_TEST_WORK_DIR};
    std::string copyPath;
    std::string oldHome;
};

TEST_F(SkinSettingsTest, FirstInstanceFindsNoSkinsInTheFallbackAndUsesTheModulesOwnFolder) {
    // The fixture's first instance found no key and no skins in the fallback folder: it read the
    // layout beside the module, and stored skin 0 (in a key it created).
    EXPECT_EQ(host->text(effGetParamName, 0), "FixtureMode");
    EXPECT_EQ(storedIndex(), "0");

    PluginHost second(*library);
    ASSERT_NE(second.open(), nullptr);
    EXPECT_EQ(second.text(effGetParamName, 0), "FixtureMode");
    EXPECT_EQ(second.text(effGetParamName, 3), "FixturePad");
    EXPECT_EQ(second.text(effGetParamName, 9), "FixtureRes");
    EXPECT_EQ(second.text(effGetParamName, 2), "Undefined");
    EXPECT_EQ(storedIndex(), "0");
}

TEST_F(SkinSettingsTest, TheStoredSkinIsKeptWhenItIsInTheList) {
    {
        RegistryKey key;
        ASSERT_TRUE(key.createForSet("Software\\Quenfield\\Kestra"));
        ASSERT_TRUE(key.setStringValue("iCurSkin", "0x1", 3));
    }
    PluginHost second(*library);
    ASSERT_NE(second.open(), nullptr);
    EXPECT_EQ(storedIndex(), "1") << "Light, the second of the module's two skins";
}

// Slot 0 of the module's layout is a menu: parameter value 2/128 is its third entry, the
// pitched mode, in which note 50 repeats at 80 Hz: 44100 / 80 = 551 samples. Without a layout
// the same value is no menu entry and note 50 picks one beat.
TEST_F(SkinSettingsTest, AMenuSlotMapsItsParameterValueToTheEntryTheEngineReads) {
    PluginHost withLayout(*library);
    ASSERT_NE(withLayout.open(), nullptr);
    fs::remove(fs::path(copyPath).parent_path() / "KestraSkins" / "param.txt");
    PluginHost withoutLayout(*library);
    ASSERT_NE(withoutLayout.open(), nullptr);
    ASSERT_EQ(withoutLayout.text(effGetParamName, 0), "Undefined");

    for (PluginHost* target : {&withLayout, &withoutLayout}) {
        const int64_t slice = target == &withLayout ? 551 : 22050;
        target->blockSizeAnswer = kBlock;
        target->setParameter(0, 0.015625f);
        EXPECT_EQ(target->getParameter(0), 0.015625f);
        Stream stream(*target);
        for (int i = 0; i < 44; ++i)
            stream.block(kBlock);
        stream.block(kBlock, {PluginHost::midiEvent(0, 0x90, 50, 100)});
        const int64_t start = 44 * kBlock;
        EXPECT_EQ(stream.firstMismatch(start, start + slice, slice), -1) << slice;
        EXPECT_NE(stream.firstMismatch(start, start + 1, 0), -1) << slice;
    }
}

} // namespace

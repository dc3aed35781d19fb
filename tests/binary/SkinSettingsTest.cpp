// SPDX-License-Identifier: MIT
// Where an instance looks for its skins and layout: a copy of the built module in a folder of
// its own, with a KestraSkins folder beside it, an empty settings store and a home directory
// without skins.
#include "tests/binary/PluginFixture.h"

#include "platform/os/Registry.h"
#include "tests/binary/AudioStream.h"
#include "tests/editor/SkinFiles.h"
#include "tests/shell/FreshSettingsStore.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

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

    // Stores text as the skin index the way another writer might. On Windows it goes in as
    // binary data: an instance reads a value of any type as text, but writes only strings, so a
    // rewrite of the same text still shows in the type (the registry skips writes of identical
    // data and type without touching the key's time).
    static void storeAsAnotherWriter(const char* text) {
        const auto length = static_cast<uint32_t>(std::strlen(text));
#ifdef _WIN32
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quenfield\\Kestra", 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const LONG status = RegSetValueExA(key, "iCurSkin", 0, REG_BINARY,
                                           reinterpret_cast<const BYTE*>(text), length);
        RegCloseKey(key);
        ASSERT_EQ(status, ERROR_SUCCESS);
#else
        RegistryKey key;
        ASSERT_TRUE(key.createForSet("Software\\Quenfield\\Kestra"));
        ASSERT_TRUE(key.setStringValue("iCurSkin", text, length));
#endif
    }

    // What any write of the stored index changes: on Windows the value's type and the key's
    // last-write time; in the file store the value file's inode and modification time (it
    // writes a new file and renames it over the old one). Empty when no value is stored.
    static std::string storeStamp() {
#ifdef _WIN32
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quenfield\\Kestra", 0, KEY_QUERY_VALUE,
                          &key) != ERROR_SUCCESS)
            return {};
        DWORD type = 0;
        FILETIME written{};
        const bool read =
            RegQueryValueExA(key, "iCurSkin", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
            RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, &written) == ERROR_SUCCESS;
        RegCloseKey(key);
        if (!read)
            return {};
        return std::to_string(type) + ":" + std::to_string(written.dwHighDateTime) + ":" +
               std::to_string(written.dwLowDateTime);
#else
        const char* config = std::getenv("XDG_CONFIG_HOME");
        const std::string value = std::string(config ? config : "") +
                                  "/registry/HKEY_LOCAL_MACHINE/Software/Quenfield/Kestra/iCurSkin";
        struct stat status {};
        if (stat(value.c_str(), &status) != 0)
            return {};
        return std::to_string(status.st_ino) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
               std::to_string(status.st_mtim.tv_nsec);
#endif
    }

    // Write times tick in steps of a coarse system clock: after a pause longer than one step a
    // later write shows in its time.
    static void letTheStoreClockTick() {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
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

TEST_F(SkinSettingsTest, AnInstanceWritesTheStoredIndexOnlyWhenItsTextChanges) {
    // "00" reads as index 0 too, but it is not the text an instance stores for it.
    const struct {
        const char* stored;
        bool rewritten;
    } cases[] = {{"0", false}, {"00", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        storeAsAnotherWriter(c.stored);
        const std::string before = storeStamp();
        ASSERT_FALSE(before.empty());
        letTheStoreClockTick();
        for (int i = 0; i < 2; ++i) {
            PluginHost next(*library);
            ASSERT_NE(next.open(), nullptr);
        }
        EXPECT_EQ(storeStamp() != before, c.rewritten);
        EXPECT_EQ(storedIndex(), "0");
    }
}

// Notepad starts a text file with a UTF-8 byte-order mark. The skin list, the layout and the
// stored skin index are each read past it: the second of the list's two skins stays chosen,
// and the layout names the parameters.
TEST_F(SkinSettingsTest, AByteOrderMarkIsReadPastInEveryTextFile) {
    const std::string mark = "\xEF\xBB\xBF";
    const fs::path skins = fs::path(copyPath).parent_path() / "KestraSkins";
    const fs::path fixture = fs::path(KESTRA_FIXTURE_DIR) / "module" / "KestraSkins";
    auto write = [&](const char* file, bool marked) {
        std::ifstream in(fixture / file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        std::ofstream(skins / file, std::ios::binary) << (marked ? mark : "") << text;
    };
    const struct {
        const char* what;
        bool list, layout, index;
    } cases[] = {
        {"skin list", true, false, false},
        {"layout", false, true, false},
        {"stored index", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("skindex.txt", c.list);
        write("param.txt", c.layout);
        storeAsAnotherWriter(((c.index ? mark : "") + "1").c_str());
        PluginHost instance(*library);
        ASSERT_NE(instance.open(), nullptr);
        EXPECT_EQ(storedIndex(), "1") << "Light, the second of the list";
        EXPECT_EQ(instance.text(effGetParamName, 0), "FixtureMode");
        EXPECT_EQ(instance.text(effGetParamName, 3), "FixturePad");
    }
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

// SPDX-License-Identifier: MIT
// The skin catalogue: the skin list reader, the stored index and the base directory choice.
#include "core/SkinCatalogue.h"

#include "platform/os/PathJoin.h"
#include "platform/os/Registry.h"
#include "tests/shell/FreshSettingsStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = KESTRA_FIXTURE_DIR;
const std::string kModuleDirectory = kFixtures + "/module" + kPathSeparator;
const std::string kFallbackText = std::string("fallback-base") + kPathSeparator;
const char* const kFallback = kFallbackText.c_str();

struct Skin {
    std::string name;
    int red, green, blue;
    bool operator==(const Skin&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Skin& s) {
    return out << s.name << '(' << s.red << ',' << s.green << ',' << s.blue << ')';
}

std::vector<Skin> skinsOf(const SkinCatalogue& catalogue) {
    std::vector<Skin> skins;
    for (int i = 0; i < catalogue.skinCount; ++i) {
        const SkinColour& c = catalogue.skinColours[i];
        skins.push_back({catalogue.skinNames[i], c.red, c.green, c.blue});
    }
    return skins;
}

std::vector<Skin> readList(const std::string& fixture) {
    auto catalogue = std::make_unique<SkinCatalogue>(kFallback);
    std::FILE* file = std::fopen((kFixtures + "/skinlist/" + fixture).c_str(), "r");
    EXPECT_NE(file, nullptr) << fixture;
    if (file) {
        catalogue->readSkinList(file);
        std::fclose(file);
    }
    return skinsOf(*catalogue);
}

TEST(SkinListTest, RecordsEndAtTheFirstShortOneOrOneCharacterName) {
    const struct {
        const char* fixture;
        std::vector<Skin> skins;
    } cases[] = {
        {"twolines.txt", {{"Dark", 10, 20, 30}, {"Light", 40, 50, 60}}},
        {"oneline.txt", {{"Alpha", 1, 2, 3}, {"Beta", 4, 5, 6}}},
        {"onecharname.txt", {{"Alpha", 1, 2, 3}}},
        {"onecharfirst.txt", {}},
        {"textinnumber.txt", {{"Alpha", 1, 2, 3}}},
        {"colours.txt", {{"Wrapped", 0, 44, 255}}},
        {"empty.txt", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readList(c.fixture), c.skins) << c.fixture;
}

TEST(SkinListTest, ListAndNamesAreCutToTheirCapacity) {
    const std::vector<Skin> many = readList("many.txt");
    ASSERT_EQ(many.size(), 64u);
    EXPECT_EQ(many.back(), (Skin{"Skin63", 63, 63, 63}));
    const std::vector<Skin> longName = readList("longname.txt");
    ASSERT_EQ(longName.size(), 2u);
    EXPECT_EQ(longName[0].name, std::string(63, 'L'));
    EXPECT_EQ(longName[1].name, "Short") << "the long name was read whole";
}

// The module of a bundle lies in Contents/<platform>/; its skins in Contents/Resources/.
TEST(BundleResourcesTest, OnlyAModuleFolderInsideContentsBecomesTheResourceFolder) {
    const std::string s(1, kPathSeparator);
    const struct {
        std::string directory;
        std::string expected;
    } cases[] = {
        {s + "p" + s + "Kestra.vst3" + s + "Contents" + s + "x86_64-linux" + s,
         s + "p" + s + "Kestra.vst3" + s + "Contents" + s + "Resources" + s},
        {"Contents" + s + "x86-win" + s, "Contents" + s + "Resources" + s},
        {s + "p" + s + "vst" + s, s + "p" + s + "vst" + s},
        {s + "p" + s + "MyContents" + s + "x86-win" + s,
         s + "p" + s + "MyContents" + s + "x86-win" + s},
        {s + "Contents" + s, s + "Contents" + s},
        {"", ""},
    };
    for (const auto& c : cases) {
        char directory[kMaxPath] = {};
        std::strcpy(directory, c.directory.c_str());
        useBundleResources(directory);
        EXPECT_EQ(std::string(directory), c.expected) << c.directory;
    }
    // A result that would not fit is not made: the directory stays as it was.
    char full[kMaxPath] = {};
    const std::string tail = s + "Contents" + s + "x" + s;
    std::string longDirectory = std::string(kMaxPath - 1 - tail.size(), 'a') + tail;
    std::strcpy(full, longDirectory.c_str());
    useBundleResources(full);
    EXPECT_EQ(std::string(full), longDirectory);
}

TEST(SkinIndexTest, ParsedWithAutomaticBaseAndHeldToThe32BitRange) {
    const struct {
        std::string text;
        int32_t index;
    } cases[] = {
        {"1", 1},
        {"0x1", 1},
        {"0X1f", 31},
        {"010", 8},
        {"2abc", 2},
        {"abc", 0},
        {"", 0},
        {"  \t-3", -3},
        {"+7", 7},
        {"0x", 0},
        {"0xg", 0},
        {"08", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {std::string("4\0"
                     "5",
                     3),
         4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSkinIndex(c.text.data(), c.text.size()), c.index) << '"' << c.text << '"';
    EXPECT_EQ(parseSkinIndex("12", 1), 1) << "the text ends at its length, not at a NUL";
}

class SkinCatalogueTest : public ::testing::Test {
protected:
    void storeIndex(const char* text) {
        RegistryKey key;
        ASSERT_TRUE(key.createForSet(kSkinRegistryKey));
        ASSERT_TRUE(
            key.setStringValue(kSkinRegistryValue, text, static_cast<uint32_t>(std::strlen(text))));
    }

    std::string storedIndex() {
        RegistryKey key;
        if (!key.openForQuery(kSkinRegistryKey))
            return "<no key>";
        char text[64];
        uint32_t length = 0;
        if (!key.queryValue(kSkinRegistryValue, text, sizeof text, &length))
            return "<no value>";
        // The text up to its length; the Windows ANSI query may add a terminator of its own.
        return std::string(text, strnlen(text, length));
    }

    // The module seen from the catalogue: a file in the given directory.
    void placeModuleIn(const std::string& directory) {
        recordModule(nullptr, (directory + "Kestra.so").c_str());
    }

    std::unique_ptr<SkinCatalogue> load(const char* fallback = kFallback) {
        auto catalogue = std::make_unique<SkinCatalogue>(fallback);
        catalogue->LoadSkins();
        return catalogue;
    }

    FreshSettingsStore store{KESTRA_TEST_WORK_DIR};
};

TEST_F(SkinCatalogueTest, WithoutTheKeyTheFallbackAndTheDefaultSkinAreUsedAndZeroStored) {
    // A fallback folder that holds a skins folder (empty: the list is not read without the key).
    const std::string fallback =
        std::string(KESTRA_TEST_WORK_DIR) + kPathSeparator + "fallback-with-skins" + kPathSeparator;
    std::filesystem::create_directories(fallback + kSkinsFolderName);
    placeModuleIn(kModuleDirectory);
    auto catalogue = load(fallback.c_str());
    EXPECT_EQ(std::string(catalogue->baseDirectory), fallback);
    EXPECT_EQ(skinsOf(*catalogue), (std::vector<Skin>{{"Default", 204, 255, 84}}));
    EXPECT_EQ(catalogue->currentSkin, 0);
    EXPECT_STREQ(catalogue->currentSkinName, "Default");
    EXPECT_EQ(storedIndex(), "0") << "no terminator stored";

    auto next = load();
    EXPECT_EQ(std::string(next->baseDirectory), kModuleDirectory) << "the key exists now";
    EXPECT_EQ(next->skinCount, 2);
}

// A bundle's module finds the bundle's skins with and without the key, even where the
// fallback folder holds skins too.
TEST_F(SkinCatalogueTest, AModuleInABundleUsesTheBundlesResources) {
    const std::string s(1, kPathSeparator);
    const std::string contents = kFixtures + s + "Kestra.vst3" + s + "Contents" + s;
    placeModuleIn(contents + "x86_64-linux" + s);
    auto first = load(kModuleDirectory.c_str());
    EXPECT_EQ(std::string(first->baseDirectory), contents + "Resources" + s);
    EXPECT_EQ(skinsOf(*first), (std::vector<Skin>{{"Default", 204, 255, 84}}));
    placeModuleIn(contents + "x86_64-linux" + s);
    auto next = load();
    EXPECT_EQ(std::string(next->baseDirectory), contents + "Resources" + s) << "with the key";
}

// A fallback folder without skins (another account's, another machine's) gives way to the
// module's own folder; the list is still not read and skin 0 is stored, as with the fallback.
TEST_F(SkinCatalogueTest, WithoutTheKeyAFallbackWithoutSkinsGivesWayToTheModulesFolder) {
    placeModuleIn(kModuleDirectory);
    auto catalogue = load(kFallback);
    EXPECT_EQ(std::string(catalogue->baseDirectory), kModuleDirectory);
    EXPECT_EQ(skinsOf(*catalogue), (std::vector<Skin>{{"Default", 204, 255, 84}}));
    EXPECT_STREQ(catalogue->currentSkinName, "Default");
    EXPECT_EQ(storedIndex(), "0");
}

// A module whose path did not fit its buffer has no folder to offer: the fallback stays.
TEST_F(SkinCatalogueTest, WithoutTheKeyAndWithoutAModulePathTheFallbackStays) {
    placeModuleIn(std::string(300, 'm') + kPathSeparator);
    ASSERT_STREQ(gModulePath, "");
    auto catalogue = load(kFallback);
    EXPECT_STREQ(catalogue->baseDirectory, kFallback);
}

#ifndef _WIN32
// "~/" in the fallback is the home of the user running the instance, read when it starts.
TEST_F(SkinCatalogueTest, TheFallbacksHomeIsTheRunningUsersHome) {
    const std::string home = std::string(KESTRA_TEST_WORK_DIR) + "/home-with-skins";
    std::filesystem::create_directories(home + "/.vst/KestraSkins");
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    placeModuleIn(kModuleDirectory);
    auto catalogue = load("~/.vst/");
    EXPECT_EQ(std::string(catalogue->baseDirectory), home + "/.vst/");
    setenv("HOME", oldHome.c_str(), 1);
}
#endif

TEST_F(SkinCatalogueTest, WithTheKeyTheModulesListAndStoredIndexChooseTheSkin) {
    const struct {
        const char* stored;
        int32_t current;
        const char* name;
        const char* rewritten;
    } cases[] = {
        {"1", 1, "Light", "1"}, {"0x1", 1, "Light", "1"}, {"0", 0, "Dark", "0"},
        {"2", 0, "Dark", "0"},  {"-1", 0, "Dark", "0"},   {"junk", 0, "Dark", "0"},
    };
    for (const auto& c : cases) {
        placeModuleIn(kModuleDirectory);
        storeIndex(c.stored);
        auto catalogue = load();
        EXPECT_EQ(std::string(catalogue->baseDirectory), kModuleDirectory);
        EXPECT_EQ(skinsOf(*catalogue),
                  (std::vector<Skin>{{"Dark", 10, 20, 30}, {"Light", 40, 50, 60}}));
        EXPECT_EQ(catalogue->currentSkin, c.current) << c.stored;
        EXPECT_STREQ(catalogue->currentSkinName, c.name) << c.stored;
        EXPECT_EQ(storedIndex(), c.rewritten) << c.stored;
    }
}

TEST_F(SkinCatalogueTest, TheModulePathIsLeftAsItIsAndEveryInstanceSeesTheSameDirectory) {
    placeModuleIn(kModuleDirectory);
    storeIndex("0");
    auto first = load();
    EXPECT_EQ(std::string(gModulePath), kModuleDirectory + "Kestra.so") << "only read";
    auto second = load();
    EXPECT_STREQ(second->baseDirectory, first->baseDirectory);
}

TEST_F(SkinCatalogueTest, AStoredIndexTooLongForItsBufferCountsAsZero) {
    placeModuleIn(kModuleDirectory);
    storeIndex(("1" + std::string(300, ' ')).c_str());
    auto catalogue = load();
    EXPECT_EQ(catalogue->currentSkin, 0);
}

TEST_F(SkinCatalogueTest, AListPathThatDoesNotFitIsTreatedAsMissing) {
    // An existing folder written with "./" steps, so that only the length can fail.
    std::string directory = kModuleDirectory;
    while (directory.size() + 2 + std::strlen("Kestra.so") < kMaxPath)
        directory += std::string(".") + kPathSeparator;
    ASSERT_GT(directory.size() + std::strlen("KestraSkins/skindex.txt"), kMaxPath - 1);
    placeModuleIn(directory);
    storeIndex("1");
    auto catalogue = load();
    EXPECT_EQ(std::string(catalogue->baseDirectory), directory);
    EXPECT_EQ(skinsOf(*catalogue), (std::vector<Skin>{{"Default", 204, 255, 84}}));
    EXPECT_EQ(catalogue->currentSkin, 0);
}

} // namespace

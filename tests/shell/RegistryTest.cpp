// SPDX-License-Identifier: MIT
// The settings store: open / query / create / set, as the skin catalogue uses it.
#include "platform/os/Registry.h"

#include "tests/shell/FreshSettingsStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <string>

namespace {

constexpr const char* kKey = "Software\\Quenfield\\StoreTest";

TEST(RegistryTest, AMissingKeyDoesNotOpenUntilCreated) {
    FreshSettingsStore store(KESTRA_TEST_WORK_DIR);
    RegistryKey key;
    EXPECT_FALSE(key.openForQuery(kKey));
    EXPECT_FALSE(key.isOpen());
    ASSERT_TRUE(key.createForSet(kKey));
    key.close();
    EXPECT_TRUE(key.openForQuery(kKey));
    char data[8];
    uint32_t length = 99;
    EXPECT_FALSE(key.queryValue("absent", data, sizeof data, &length));
    EXPECT_EQ(length, 0u);
}

// The text of a value, up to its length or a terminator the Windows ANSI query adds.
std::string textOf(const char* data, uint32_t length) {
    return std::string(data, strnlen(data, length));
}

TEST(RegistryTest, ValuesKeepTheirTextAndRefuseASmallBuffer) {
    FreshSettingsStore store(KESTRA_TEST_WORK_DIR);
    RegistryKey writer;
    ASSERT_TRUE(writer.createForSet(kKey));
    EXPECT_TRUE(writer.setStringValue("value", "12345", 5));
    RegistryKey reader;
    ASSERT_TRUE(reader.openForQuery(kKey));
    char data[8] = {};
    uint32_t length = 0;
    ASSERT_TRUE(reader.queryValue("value", data, sizeof data, &length));
    EXPECT_EQ(textOf(data, length), "12345");
    EXPECT_FALSE(reader.queryValue("value", data, 4, &length)) << "does not fit";
    EXPECT_EQ(length, 0u);

    EXPECT_TRUE(writer.setStringValue("value", "7", 1));
    ASSERT_TRUE(reader.queryValue("value", data, sizeof data, &length));
    EXPECT_EQ(textOf(data, length), "7") << "a shorter value replaces the longer one";
}

#ifndef _WIN32
TEST(RegistryTest, FileStoreKeepsTheExactBytesWithoutATerminator) {
    FreshSettingsStore store(KESTRA_TEST_WORK_DIR);
    RegistryKey key;
    ASSERT_TRUE(key.createForSet(kKey));
    ASSERT_TRUE(key.setStringValue("value", "12345", 5));
    RegistryKey reader;
    ASSERT_TRUE(reader.openForQuery(kKey));
    char data[5];
    uint32_t length = 0;
    ASSERT_TRUE(reader.queryValue("value", data, sizeof data, &length)) << "exactly fits";
    EXPECT_EQ(std::string(data, length), "12345");
    EXPECT_EQ(std::filesystem::file_size(std::string(std::getenv("XDG_CONFIG_HOME")) +
                                         "/registry/HKEY_LOCAL_MACHINE/Software/Quenfield/"
                                         "StoreTest/value"),
              5u);
}
#endif

// One value read in one call answers what openForQuery and queryValue answer one after the other.
TEST(RegistryTest, ReadingOneValueTellsAMissingKeyFromAMissingValue) {
    FreshSettingsStore store(KESTRA_TEST_WORK_DIR);
    char data[8] = {};
    uint32_t length = 99;
    EXPECT_EQ(readStoredValue(kKey, "value", data, sizeof data, &length), StoredValue::kNoKey);
    EXPECT_EQ(length, 0u);
    RegistryKey writer;
    ASSERT_TRUE(writer.createForSet(kKey));
    EXPECT_EQ(readStoredValue(kKey, "value", data, sizeof data, &length), StoredValue::kNoValue);
    ASSERT_TRUE(writer.setStringValue("value", "12345", 5));
    ASSERT_EQ(readStoredValue(kKey, "value", data, sizeof data, &length), StoredValue::kRead);
    EXPECT_EQ(textOf(data, length), "12345");
    EXPECT_EQ(readStoredValue(kKey, "value", data, 4, &length), StoredValue::kNoValue)
        << "does not fit";
    EXPECT_EQ(length, 0u);
}

TEST(RegistryTest, AClosedKeyAnswersNothing) {
    RegistryKey key;
    char data[4];
    uint32_t length = 0;
    EXPECT_FALSE(key.queryValue("value", data, sizeof data, &length));
    EXPECT_FALSE(key.setStringValue("value", "1", 1));
}

#ifndef _WIN32
TEST(RegistryTest, FileStoreRefusesNamesThatLeaveTheirFolder) {
    FreshSettingsStore store(KESTRA_TEST_WORK_DIR);
    RegistryKey key;
    for (const char* path : {"Software\\..\\Escape", "Software\\\\Empty", "Soft/ware", ""})
        EXPECT_FALSE(key.createForSet(path)) << path;
    ASSERT_TRUE(key.createForSet(kKey));
    for (const char* name : {"..", "a/b", ""})
        EXPECT_FALSE(key.setStringValue(name, "1", 1)) << name;
}

TEST(RegistryTest, FileStoreFallsBackToHomeConfigWithoutAnAbsoluteXdgFolder) {
    FreshSettingsStore store(KESTRA_TEST_WORK_DIR);
    const std::string home = std::string(std::getenv("XDG_CONFIG_HOME")) + "/home";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    RegistryKey key;
    EXPECT_TRUE(key.createForSet(kKey));
    EXPECT_TRUE(std::filesystem::is_directory(home + "/.config/registry/HKEY_LOCAL_MACHINE/"
                                                     "Software/Quenfield/StoreTest"));
    setenv("HOME", savedHome.c_str(), 1);
}
#endif

} // namespace

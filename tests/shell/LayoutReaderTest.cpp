// SPDX-License-Identifier: MIT
// The layout reader against small layout files: record boundaries, cut fields, short records.
#include "core/LayoutReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::string kLayoutDir = std::string(KESTRA_FIXTURE_DIR) + "/layout/";

class LayoutReaderTest : public ::testing::Test {
protected:
    void read(const std::string& fixture) {
        std::FILE* file = std::fopen((kLayoutDir + fixture).c_str(), "r");
        ASSERT_NE(file, nullptr) << fixture;
        readLayout(file, *table);
        std::fclose(file);
    }

    const ControlSlot& slot(int i) const { return table->slots[i]; }

    void expectFresh(int i) const {
        EXPECT_STREQ(slot(i).name, "Undefined") << "slot " << i;
        EXPECT_STREQ(slot(i).typeName, "None") << "slot " << i;
        EXPECT_EQ(slot(i).x, 100) << "slot " << i;
    }

    std::unique_ptr<ControlTable> table = std::make_unique<ControlTable>();
};

TEST_F(LayoutReaderTest, FreshSlotDefaults) {
    for (int i : {0, 9, 249}) {
        const ControlSlot& s = slot(i);
        EXPECT_STREQ(s.name, "Undefined");
        EXPECT_STREQ(s.typeName, "None");
        EXPECT_STREQ(s.description, "");
        EXPECT_EQ(s.kind, kKindPlain);
        EXPECT_EQ(s.page, 0);
        EXPECT_EQ(s.x, 100);
        EXPECT_EQ(s.y, 100);
        EXPECT_EQ(s.mapped(), 0.0f);
        EXPECT_EQ(s.normalized(), 0.0f);
        EXPECT_FALSE(s.noRandom);
        EXPECT_EQ(s.attached(), nullptr);
    }
}

TEST_F(LayoutReaderTest, OneRecordFillsItsSlot) {
    table->slots[3].setValue(0.25f);
    read("single.txt");
    const ControlSlot& s = slot(3);
    EXPECT_STREQ(s.name, "Pad");
    EXPECT_STREQ(s.typeName, "XYPad");
    EXPECT_EQ(s.page, 0);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 20);
    EXPECT_STREQ(s.description, "Pad");
    EXPECT_EQ(s.cc, 0);
    EXPECT_EQ(s.minValue, 0.0f);
    EXPECT_EQ(s.maxValue, 127.0f);
    EXPECT_FALSE(s.noRandom);
    EXPECT_EQ(s.kind, kKindPlain);
    EXPECT_EQ(s.mapped(), 0.25f) << "values are not touched by the layout";
}

TEST_F(LayoutReaderTest, RecordAcrossLinesKeepsLineBreaksInItsDescription) {
    read("multiline.txt");
    const ControlSlot& s = slot(0);
    EXPECT_STREQ(s.name, "Mode");
    EXPECT_STREQ(s.typeName, "Menu");
    EXPECT_EQ(s.kind, kKindMenu);
    EXPECT_EQ(s.x, 30);
    EXPECT_EQ(s.y, 40);
    EXPECT_STREQ(s.description, "Beat,Fine,\nPitch");
    EXPECT_EQ(s.maxValue, 2.0f);
    EXPECT_TRUE(s.noRandom) << "rand 0";
}

TEST_F(LayoutReaderTest, TwoRecordsOnOneLine) {
    read("twoperline.txt");
    EXPECT_STREQ(slot(1).name, "One");
    EXPECT_STREQ(slot(1).description, "a");
    EXPECT_STREQ(slot(2).name, "Two");
    EXPECT_STREQ(slot(2).typeName, "SliderH");
    EXPECT_EQ(slot(2).page, 1);
    EXPECT_STREQ(slot(2).description, "b c") << "blanks inside a description are kept";
    EXPECT_EQ(slot(2).cc, 5);
    EXPECT_EQ(slot(2).minValue, 6.0f);
    EXPECT_EQ(slot(2).maxValue, 7.0f);
    EXPECT_TRUE(slot(2).noRandom);
}

TEST_F(LayoutReaderTest, EmptyDescriptionUpdatesItsSlotAndEndsTheReading) {
    read("emptydescription.txt");
    EXPECT_STREQ(slot(4).name, "Cut");
    EXPECT_STREQ(slot(4).typeName, "Knob");
    EXPECT_EQ(slot(4).x, 5);
    EXPECT_EQ(slot(4).y, 6);
    EXPECT_STREQ(slot(4).description, "");
    expectFresh(5);
}

TEST_F(LayoutReaderTest, OutOfRangeSlotsAreSkippedAndTheReadingGoesOn) {
    read("outofrange.txt");
    EXPECT_STREQ(slot(6).name, "Kept");
    EXPECT_EQ(slot(6).x, 9);
    for (int i = 0; i < kNumControlSlots; ++i) {
        if (i != 6)
            expectFresh(i);
    }
}

TEST_F(LayoutReaderTest, OnlyTheExactTypeNameMenuMapsByMenuEntries) {
    read("menucase.txt");
    EXPECT_EQ(slot(7).kind, kKindMenu);
    EXPECT_EQ(slot(8).kind, kKindPlain) << "menu";
    EXPECT_EQ(slot(9).kind, kKindPlain) << "MENU";
}

TEST_F(LayoutReaderTest, LongWordsAndDescriptionsAreReadWholeAndStoredCut) {
    read("long.txt");
    EXPECT_EQ(std::string(slot(2).name), std::string(31, 'N'));
    EXPECT_EQ(std::string(slot(2).typeName), "Menu" + std::string(27, 'x'));
    EXPECT_EQ(slot(2).kind, kKindPlain);
    std::string description;
    for (int i = 0; i < 127; ++i)
        description += static_cast<char>('a' + i % 26);
    EXPECT_EQ(std::string(slot(2).description), description);
    EXPECT_EQ(slot(2).x, 1) << "the rest of the long name did not become the next field";
    EXPECT_STREQ(slot(3).name, "Next") << "the record after the long one is read";
}

TEST_F(LayoutReaderTest, ShortRecordKeepsThePreviousRecordsFieldsAndEndsTheReading) {
    read("shortrecord.txt");
    EXPECT_STREQ(slot(1).name, "First");
    const ControlSlot& s = slot(2);
    EXPECT_STREQ(s.name, "Second");
    EXPECT_STREQ(s.typeName, "SliderV");
    EXPECT_EQ(s.page, 0);
    EXPECT_EQ(s.x, 11) << "x did not hold a number: the previous record's";
    EXPECT_EQ(s.y, 12);
    EXPECT_STREQ(s.description, "d1");
    EXPECT_EQ(s.cc, 3);
    EXPECT_EQ(s.minValue, 4.0f);
    EXPECT_EQ(s.maxValue, 5.0f);
    EXPECT_FALSE(s.noRandom);
    expectFresh(3);
}

TEST_F(LayoutReaderTest, EndOfFileInsideARecordAppliesWhatItYielded) {
    read("endinside.txt");
    EXPECT_STREQ(slot(0).name, "Mode");
    const ControlSlot& s = slot(1);
    EXPECT_STREQ(s.name, "Cut");
    EXPECT_STREQ(s.typeName, "Menu") << "carried from the record before";
    EXPECT_EQ(s.kind, kKindMenu);
    EXPECT_EQ(s.page, 2);
    EXPECT_EQ(s.x, 5);
    EXPECT_EQ(s.y, 6);
    EXPECT_STREQ(s.description, "a,b,c");
    EXPECT_EQ(s.maxValue, 9.0f);
    EXPECT_TRUE(s.noRandom);
}

// The fixture module folder, padded with "./" steps to about the given length.
std::string paddedModuleDirectory(std::size_t length) {
    std::string base = std::string(KESTRA_FIXTURE_DIR) + "/module" + kPathSeparator;
    while (base.size() + 2 <= length)
        base += std::string(".") + kPathSeparator;
    return base;
}

TEST_F(LayoutReaderTest, LoadLayoutReadsTheSkinsFolderUnderTheBaseDirectory) {
    // "KestraSkins/param.txt" is 21 characters: a base of 238 just fits in 259.
    const std::string base = paddedModuleDirectory(238);
    ASSERT_LE(base.size() + 21, kMaxPath - 1);
    EXPECT_TRUE(loadLayout(*table, base.c_str()));
    EXPECT_STREQ(slot(0).name, "FixtureMode");
    EXPECT_EQ(slot(0).kind, kKindMenu);
    EXPECT_STREQ(slot(9).name, "FixtureRes");
}

TEST_F(LayoutReaderTest, LoadLayoutWithoutAFileOrWithAPathTooLongChangesNothing) {
    const std::string missing = std::string(KESTRA_FIXTURE_DIR) + "/nowhere" + kPathSeparator;
    EXPECT_FALSE(loadLayout(*table, missing.c_str()));
    // The same existing folder, but the whole path would need more than 259 characters: it is
    // refused, never opened cut short.
    for (std::size_t length : {241, 250, 259}) {
        const std::string base = paddedModuleDirectory(length);
        ASSERT_GT(base.size() + 21, kMaxPath - 1);
        EXPECT_FALSE(loadLayout(*table, base.c_str())) << base.size();
    }
    for (int i = 0; i < kNumControlSlots; ++i)
        expectFresh(i);
}

} // namespace

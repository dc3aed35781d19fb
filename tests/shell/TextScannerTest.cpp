// SPDX-License-Identifier: MIT
// The bounded scanf conversions on their own: numbers held to 32 bits, words and runs read whole
// and stored cut, the one character of lookahead left for the next field.
#include "platform/os/TextScanner.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// A stream holding the text, as a file would.
class Stream {
public:
    explicit Stream(const std::string& text) : file(std::tmpfile()) {
        std::fputs(text.c_str(), file);
        std::rewind(file);
    }
    ~Stream() { std::fclose(file); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    std::FILE* file;
};

TEST(TextScannerTest, IntegersReadLikePercentD) {
    const struct {
        const char* text;
        bool matches;
        int32_t value;
        const char* rest; // the next word after the number
    } cases[] = {
        {" \n\t42 x", true, 42, "x"},
        {"-17x", true, -17, "x"},
        {"+8 y", true, 8, "y"},
        {"007 z", true, 7, "z"},
        {"99999999999 a", true, INT32_MAX, "a"},
        {"-99999999999 b", true, INT32_MIN, "b"},
        {"2147483647 c", true, INT32_MAX, "c"},
        {"-2147483648 d", true, INT32_MIN, "d"},
        {"abc", false, 0, "abc"},
        {"- 5", false, 0, "5"},
    };
    for (const auto& c : cases) {
        Stream stream(c.text);
        TextScanner in(stream.file);
        int32_t value = 0;
        EXPECT_EQ(in.readInt(&value), c.matches) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        char word[16];
        ASSERT_TRUE(in.readWord(word, sizeof word)) << c.text;
        EXPECT_STREQ(word, c.rest) << c.text;
    }
    Stream empty("   \n");
    TextScanner in(empty.file);
    int32_t value = 5;
    EXPECT_FALSE(in.readInt(&value));
    EXPECT_TRUE(in.atEnd());
}

// A UTF-8 byte-order mark at the start is read past; any other start, a partial mark included,
// is read as it is.
TEST(TextScannerTest, AByteOrderMarkAtTheStartIsReadPast) {
    const struct {
        const char* text;
        const char* word;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "204 Default",
         "204"},
        {"\xEF\xBB\xBF", nullptr},
        {"\xEF\xBB"
         "x 1",
         "\xEF\xBB"
         "x"},
        {"\xEF"
         "x 1",
         "\xEF"
         "x"},
        {"\xEF", "\xEF"},
        {"204 \xEF\xBB\xBF", "204"},
        {" \xEF\xBB\xBF"
         "1",
         "\xEF\xBB\xBF"
         "1"},
    };
    for (const auto& c : cases) {
        Stream stream(c.text);
        TextScanner in(stream.file);
        char word[16] = "unread";
        EXPECT_EQ(in.readWord(word, sizeof word), c.word != nullptr) << c.text;
        if (c.word) {
            EXPECT_STREQ(word, c.word) << c.text;
        }
    }
}

TEST(TextScannerTest, WordsAndRunsAreReadWholeAndStoredCut) {
    Stream stream("  abcdefgh next$ two\nlines $");
    TextScanner in(stream.file);
    char small[4];
    ASSERT_TRUE(in.readWord(small, sizeof small));
    EXPECT_STREQ(small, "abc");
    in.skipSpace();
    char run[8];
    ASSERT_TRUE(in.readUntil('$', run, sizeof run));
    EXPECT_STREQ(run, "next");
    EXPECT_TRUE(in.expect('$'));
    in.skipSpace();
    ASSERT_TRUE(in.readUntil('$', run, sizeof run));
    EXPECT_STREQ(run, "two\nlin") << "line breaks belong to the run; cut to 7 characters";
    EXPECT_TRUE(in.expect('$'));
    EXPECT_FALSE(in.readUntil('$', run, sizeof run)) << "the end of the stream";
    EXPECT_FALSE(in.readWord(run, sizeof run));
}

TEST(TextScannerTest, AnEmptyRunDoesNotMatch) {
    Stream stream("$rest");
    TextScanner in(stream.file);
    char run[8] = "old";
    EXPECT_FALSE(in.readUntil('$', run, sizeof run));
    EXPECT_STREQ(run, "old") << "a field that does not match is not written";
    EXPECT_TRUE(in.expect('$'));
    EXPECT_FALSE(in.expect('$'));
    char word[8];
    ASSERT_TRUE(in.readWord(word, sizeof word));
    EXPECT_STREQ(word, "rest");
}

// Files longer than the scanner's block: a field across a block edge is read whole, and the one
// character of lookahead left at an edge is the next field's.
TEST(TextScannerTest, FieldsAcrossBlockEdgesReadAsInOneBlock) {
    for (std::size_t lead : {4090u, 4093u, 4094u, 4095u, 4096u, 8190u}) {
        Stream stream(std::string(lead, ' ') + "123456 word$" + std::string(5000, 'r') + "$ -7");
        TextScanner in(stream.file);
        int32_t number = 0;
        ASSERT_TRUE(in.readInt(&number)) << lead;
        EXPECT_EQ(number, 123456) << lead;
        char word[8];
        ASSERT_TRUE(in.readUntil('$', word, sizeof word)) << lead;
        EXPECT_STREQ(word, " word") << lead;
        EXPECT_TRUE(in.expect('$')) << lead;
        char run[4];
        ASSERT_TRUE(in.readUntil('$', run, sizeof run)) << lead;
        EXPECT_STREQ(run, "rrr") << lead;
        EXPECT_TRUE(in.expect('$')) << lead;
        ASSERT_TRUE(in.readInt(&number)) << lead;
        EXPECT_EQ(number, -7) << lead;
        EXPECT_TRUE(in.atEnd()) << lead;
    }
}

} // namespace

// SPDX-License-Identifier: MIT
// The note-list and pad-gesture texts of the command line.
#include "host/TriggerSpec.h"
#include "host/RenderError.h"

#include <gtest/gtest.h>

namespace {

TEST(NoteList, ReadsNotesWithBeatsAndSeconds) {
    const auto notes = parseNoteList("50@1:2,52@2.5:3, 0@0.25s:1.5s,127@0:1s");
    ASSERT_EQ(notes.size(), 4u);
    const struct {
        int note;
        double start;
        bool startSeconds;
        double end;
        bool endSeconds;
    } expected[] = {{50, 1.0, false, 2.0, false},
                    {52, 2.5, false, 3.0, false},
                    {0, 0.25, true, 1.5, true},
                    {127, 0.0, false, 1.0, true}};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].note, expected[i].note) << i;
        EXPECT_DOUBLE_EQ(notes[i].start.value, expected[i].start) << i;
        EXPECT_EQ(notes[i].start.inSeconds, expected[i].startSeconds) << i;
        EXPECT_DOUBLE_EQ(notes[i].end.value, expected[i].end) << i;
        EXPECT_EQ(notes[i].end.inSeconds, expected[i].endSeconds) << i;
    }
}

TEST(NoteList, RefusesMalformedTextsNamingTheFault) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "empty"},
        {"50", "expected note@start:end"},
        {"50@1", "expected start:end"},
        {"50@1:", "end time \"\" is not a number"},
        {"x@1:2", "note \"x\" is not a whole number"},
        {"128@1:2", "outside 0..127"},
        {"-1@1:2", "outside 0..127"},
        {"50@2:1", "end is not after the start"},
        {"50@1:1", "end is not after the start"},
        {"50@-1:2", "before the start"},
        {"50@1:2,", "expected note@start:end"},
        {"50@1:2x", "is not a number"},
        {"50@nan:2", "is not a number"},
        {"50@1:inf", "is not a number"},
        {"50.5@1:2", "not a whole number"},
    };
    for (const auto& c : cases) {
        try {
            parseNoteList(c.text);
            ADD_FAILURE() << "accepted \"" << c.text << '"';
        } catch (const RenderError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << '"' << c.text << "\" gave: " << error.what();
        }
    }
}

TEST(PadGesture, ReadsPositionButtonAndSpan) {
    const PadGesture plain = parsePadGesture("0.25,0.75@1:2.5");
    EXPECT_FLOAT_EQ(plain.x, 0.25f);
    EXPECT_FLOAT_EQ(plain.y, 0.75f);
    EXPECT_FALSE(plain.reverse);
    EXPECT_DOUBLE_EQ(plain.start.value, 1.0);
    EXPECT_DOUBLE_EQ(plain.end.value, 2.5);

    const PadGesture right = parsePadGesture("1,0,1@0.5s:2s");
    EXPECT_FLOAT_EQ(right.x, 1.0f);
    EXPECT_FLOAT_EQ(right.y, 0.0f);
    EXPECT_TRUE(right.reverse);
    EXPECT_TRUE(right.start.inSeconds);
    EXPECT_TRUE(right.end.inSeconds);
    EXPECT_FALSE(right.ramps);

    const PadGesture sweep = parsePadGesture("0.5,0->0.25,1@2:6");
    EXPECT_TRUE(sweep.ramps);
    EXPECT_FLOAT_EQ(sweep.x, 0.5f);
    EXPECT_FLOAT_EQ(sweep.y, 0.0f);
    EXPECT_FLOAT_EQ(sweep.endX, 0.25f);
    EXPECT_FLOAT_EQ(sweep.endY, 1.0f);
    EXPECT_FALSE(sweep.reverse);
    EXPECT_DOUBLE_EQ(sweep.end.value, 6.0);
    EXPECT_TRUE(parsePadGesture("0,0,1->1,1@0:1").reverse);
}

TEST(PadGesture, RefusesMalformedTexts) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"0.5,0.5", "expected x,y[,r][->x2,y2]@start:end"},
        {"0.5@1:2", "expected x,y or x,y,r"},
        {"0.5,0.5,1,1@1:2", "expected x,y or x,y,r"},
        {"1.5,0.5@1:2", "must lie in 0..1"},
        {"0.5,-0.1@1:2", "must lie in 0..1"},
        {"0.5,0.5,2@1:2", "right button is 0 or 1"},
        {"a,0.5@1:2", "pad x \"a\" is not a number"},
        {"0.5,0.5@3:2", "end is not after the start"},
        {"0.5,0.5@1", "expected start:end"},
        {"0.5,0.5->1@1:2", "expected x2,y2 after '->'"},
        {"0.5,0.5->1,1.5@1:2", "must lie in 0..1"},
        {"0.5,0.5->1,b@1:2", "pad y2 \"b\" is not a number"},
    };
    for (const auto& c : cases) {
        try {
            parsePadGesture(c.text);
            ADD_FAILURE() << "accepted \"" << c.text << '"';
        } catch (const RenderError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << '"' << c.text << "\" gave: " << error.what();
        }
    }
}

} // namespace

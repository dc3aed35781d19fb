// SPDX-License-Identifier: MIT
// The editor's gestures on their way to a host: every change inside a gesture, one gesture per
// press, and none left open when the editor closes.
#include "plugin/EditGestures.h"

#include "tests/plugin/LayoutInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingSink : public EditSink {
public:
    void beginGesture(int32_t index) override { calls.push_back("begin " + std::to_string(index)); }
    void changeValue(int32_t index, float value) override {
        calls.push_back("change " + std::to_string(index) + " " + std::to_string(value));
    }
    void endGesture(int32_t index) override { calls.push_back("end " + std::to_string(index)); }

    std::vector<std::string> calls;
};

class EditGesturesTest : public ::testing::Test {
protected:
    FreshSettingsStore store{KESTRA_TEST_WORK_DIR};
    RepeatInstance instance;
    EditGestures gestures{instance};
    RecordingSink sink;
};

TEST_F(EditGesturesTest, ChangesGoInsideGesturesAndReachTheInstance) {
    gestures.setSink(&sink);
    gestures.beginEdit(3);
    gestures.beginEdit(3); // a second press of the same control opens nothing new
    gestures.performEdit(3, 0.5f);
    gestures.performEdit(4, 0.25f); // outside a gesture: one of its own
    gestures.endEdit(3);
    gestures.endEdit(3);
    gestures.beginEdit(10); // not a parameter
    const std::vector<std::string> expected = {
        "begin 3", "change 3 0.500000", "begin 4", "change 4 0.250000", "end 4", "end 3"};
    EXPECT_EQ(sink.calls, expected);
    EXPECT_EQ(instance.parameter(3), 0.5f);
    EXPECT_EQ(instance.parameter(4), 0.25f);
}

TEST_F(EditGesturesTest, OpenGesturesEndTogether) {
    gestures.setSink(&sink);
    gestures.beginEdit(5);
    gestures.beginEdit(6);
    gestures.endAll();
    gestures.endAll();
    const std::vector<std::string> expected = {"begin 5", "begin 6", "end 5", "end 6"};
    EXPECT_EQ(sink.calls, expected);
    EXPECT_FALSE(gestures.isOpen(5));
}

TEST_F(EditGesturesTest, WithoutASinkEditsReachTheInstanceAlone) {
    gestures.beginEdit(3);
    gestures.performEdit(3, 0.75f);
    gestures.endEdit(3);
    EXPECT_EQ(instance.parameter(3), 0.75f);
}

} // namespace

// SPDX-License-Identifier: MIT
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(IdlePacing, DecisionAsAFunctionOfTheClock) {
    struct Case {
        uint32_t now, next;
        IdleDecision decision;
    };
    const Case cases[] = {
        {1000, 1000, {false, true}}, // due
        {1200, 1000, {false, true}}, // late
        {999, 1000, {true, true}},   // 1 ms early: nap, then run
        {950, 1000, {true, true}},   // 50 ms remain: still runs
        {949, 1000, {true, false}},  // 51 ms remain: nap and return
        {900, 1000, {true, false}},
        {0xfffffff0u, 20, {true, true}},   // across the wrap: 36 ms remain
        {0xffffff00u, 100, {true, false}}, // 356 ms remain
        {30, 0xfffffff0u, {false, true}},  // late across the wrap
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideIdle(c.now, c.next), c.decision) << c.now << " " << c.next;
}

struct IdleFixture : ::testing::Test {
    std::unique_ptr<TestEditor> owner = std::make_unique<TestEditor>();
    TestEditor* editor = owner.get();
    const int& hostIdleCalls = editor->hostIdles;
};

TEST_F(IdleFixture, RunsAtOnceThenPacesAtTheIdleInterval) {
    editor->doIdleStuff(); // first call runs
    EXPECT_EQ(hostIdleCalls, 1);
    EXPECT_EQ(editor->clock.naps, 0);
    // Next idle is 100 ms ahead: calls nap 4 ms and skip until no more than 50 ms remain.
    int skipped = 0;
    while (hostIdleCalls == 1) {
        editor->doIdleStuff();
        ++skipped;
    }
    // Naps at 1000 (100 ms left), 1004, ... the call at 1048 (52 left) skips, 1052 (48) runs.
    EXPECT_EQ(skipped, 14);
    EXPECT_EQ(editor->clock.naps, 14);
    editor->clock.now += 1000;
    editor->doIdleStuff();
    EXPECT_EQ(hostIdleCalls, 3);
    EXPECT_EQ(editor->clock.naps, 14);
}

TEST_F(IdleFixture, IdleRunsUpdateOnlyAfterPostUpdateAndIdlesTheFrame) {
    HeadlessFrame f(CRect(0, 0, 50, 50), editor);
    editor->setFrame(f.frame.get());
    auto* view = new ColorView(CRect(0, 0, 5, 5), kWhiteCColor);
    f.frame->addView(view);
    editor->idle();
    EXPECT_EQ(editor->updates, 0);
    EXPECT_EQ(view->draws, 1);
    editor->postUpdate();
    editor->idle();
    editor->idle();
    EXPECT_EQ(editor->updates, 1);
    view->setDirty(true);
    editor->doIdleStuff();
    EXPECT_EQ(view->draws, 2);
    editor->setFrame(nullptr);
}

TEST_F(IdleFixture, GetRectAnswersTheEditorsRectangle) {
    EXPECT_EQ(editor->getRect(), CRect());
    editor->setRect(CRect(0, 0, 400, 275));
    EXPECT_EQ(editor->getRect(), CRect(0, 0, 400, 275));
}

TEST_F(IdleFixture, TrackingLoopBreathesThroughTheEditor) {
    // A view's doIdleStuff, called on each pass of a mouse loop, reaches the editor's through
    // the frame, so the host keeps getting idle calls while the user holds a button.
    HeadlessFrame f(CRect(0, 0, 100, 100), editor);
    editor->setFrame(f.frame.get());
    auto* control = new CControl(CRect(10, 10, 20, 20), nullptr, 0);
    f.frame->addView(control);
    for (int pass = 0; pass < 40; ++pass)
        control->doIdleStuff();
    // Passes 1, 15 and 29 run (each after 13 skipped passes of 4 ms naps).
    EXPECT_EQ(hostIdleCalls, 3);
    EXPECT_EQ(editor->clock.naps, 39);
    editor->setFrame(nullptr);
}

} // namespace

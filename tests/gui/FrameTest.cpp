// SPDX-License-Identifier: MIT
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kBlue{0, 0, 255, 255};

class CountedView : public CView {
public:
    CountedView(const CRect& size, int& deaths) : CView(size), deaths(deaths) {}
    ~CountedView() override { ++deaths; }
    int& deaths;
};

TEST(FramePress, GoesToTheTopmostEnabledViewHoldingThePointEdgesIncluded) {
    HeadlessFrame f;
    auto* lower = new ColorView(CRect(10, 10, 50, 50), kRed);
    auto* upper = new ColorView(CRect(40, 40, 80, 80), kBlue);
    f.frame->addView(lower);
    f.frame->addView(upper);
    struct Case {
        CPoint where;
        int lowerPresses, upperPresses;
    };
    const Case cases[] = {
        {{45, 45}, 0, 1}, // overlap: the later view
        {{20, 20}, 1, 0}, {{10, 10}, 1, 0},
        {{50, 50}, 0, 1}, {{80, 80}, 0, 1}, // bottom-right corner counts
        {{81, 80}, 0, 0}, {{9, 30}, 0, 0},
    };
    for (const Case& c : cases) {
        lower->presses.clear();
        upper->presses.clear();
        f.frame->onMouseDown(c.where, kLButton);
        EXPECT_EQ(int(lower->presses.size()), c.lowerPresses) << c.where.h << "," << c.where.v;
        EXPECT_EQ(int(upper->presses.size()), c.upperPresses) << c.where.h << "," << c.where.v;
    }
    upper->setMouseEnabled(false);
    lower->presses.clear();
    f.frame->onMouseDown(CPoint(45, 45), kLButton);
    EXPECT_EQ(lower->presses.size(), 1u);
    EXPECT_TRUE(upper->presses.empty());
}

TEST(FramePress, ScriptedPressesReachTheFrameAtIdle) {
    HeadlessFrame f;
    auto* view = new ColorView(CRect(0, 0, 20, 20), kRed);
    f.frame->addView(view);
    f.window->press(kLButton, CPoint(5, 6));
    EXPECT_TRUE(view->presses.empty());
    f.frame->idle();
    ASSERT_EQ(view->presses.size(), 1u);
    EXPECT_EQ(view->presses[0], CPoint(5, 6));
}

TEST(FrameDraw, BackgroundThenViewsInAddOrder) {
    HeadlessFrame f(CRect(0, 0, 100, 100));
    CBitmap* background = coordinateBitmap(60, 60);
    f.frame->setBackground(background);
    background->forget(); // the frame keeps its own reference
    f.frame->addView(new ColorView(CRect(10, 10, 30, 30), kRed));
    f.frame->addView(new ColorView(CRect(20, 20, 40, 40), kBlue));
    f.frame->idle();
    const Surface& shown = f.window->shownPicture();
    EXPECT_EQ(shown.colorAt(5, 7), (CColor{5, 7, 200, 255}));
    EXPECT_EQ(shown.colorAt(15, 15), kRed);
    EXPECT_EQ(shown.colorAt(25, 25), kBlue);        // the later view covers the earlier
    EXPECT_EQ(shown.colorAt(70, 70), kBlackCColor); // outside the background, not stretched
}

TEST(FrameDraw, IdleRedrawsOnlyWhatIsDirty) {
    HeadlessFrame f;
    auto* a = new ColorView(CRect(0, 0, 10, 10), kRed);
    auto* b = new ColorView(CRect(100, 100, 110, 110), kBlue);
    f.frame->addView(a);
    f.frame->addView(b);
    f.frame->idle();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 1);
    const int shows = f.window->showCount();
    f.frame->idle();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(f.window->showCount(), shows); // nothing changed, nothing shown
    b->setDirty(true);
    f.frame->idle();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 2);
    f.frame->setDirty(true);
    f.frame->idle();
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(b->draws, 3);
}

TEST(FrameOwnership, DeletesItsViewsAndDropsTheBackground) {
    int deaths = 0;
    CBitmap* background = solidBitmap(4, 4, kRed);
    {
        HeadlessFrame f;
        f.frame->setBackground(background);
        EXPECT_EQ(background->getNbReference(), 2);
        auto* view = new CountedView(CRect(0, 0, 5, 5), deaths);
        EXPECT_TRUE(f.frame->addView(view));
        EXPECT_FALSE(f.frame->addView(view)); // already owned
        EXPECT_FALSE(f.frame->addView(nullptr));
        f.frame->addView(new CountedView(CRect(0, 0, 5, 5), deaths));
        EXPECT_EQ(f.frame->getNbViews(), 2);
        EXPECT_EQ(view->getFrame(), f.frame.get());
    }
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(background->getNbReference(), 1);
    background->forget();
}

TEST(ControlState, NewValuesAndSetDirtyMarkForRedraw) {
    RecordingListener listener;
    CControl control(CRect(0, 0, 4, 4), &listener, 7);
    EXPECT_EQ(control.getTag(), 7);
    EXPECT_FALSE(control.isDirty());
    control.setValue(0.0f); // unchanged
    EXPECT_FALSE(control.isDirty());
    control.setValue(0.25f);
    EXPECT_TRUE(control.isDirty());
    EXPECT_FLOAT_EQ(control.getValue(), 0.25f);
    EXPECT_TRUE(listener.values.empty()); // a value set by code is no user change
}

TEST(ControlState, AutomationThreadSetsValuesWhileTheFrameRedraws) {
    // The host's audio thread writes parameter values into an attached widget while the
    // user-interface thread idles the frame; under the thread sanitizer this shows that the value
    // and the dirty flag are the only state they share.
    HeadlessFrame f;
    auto* control = new CControl(CRect(0, 0, 10, 10), nullptr, 0);
    f.frame->addView(control);
    std::thread automation([control] {
        for (int i = 1; i <= 2000; ++i)
            control->setValue(float(i) / 2000.0f);
    });
    for (int pass = 0; pass < 500; ++pass)
        f.frame->idle();
    automation.join();
    f.frame->idle();
    EXPECT_EQ(control->getValue(), 1.0f);
    EXPECT_FALSE(control->isDirty()); // the last mark was redrawn
}

TEST(ControlState, UpdateDrawsOnlyWhenDirty) {
    Surface target(8, 8, kWhiteCColor);
    CDrawContext context(&target, CPoint(), nullptr);
    CBitmap* look = solidBitmap(4, 4, kRed);
    CControl control(CRect(2, 2, 6, 6), nullptr, 0, look);
    look->forget();
    control.setDirty(false);
    control.update(&context);
    EXPECT_EQ(target.colorAt(3, 3), kWhiteCColor);
    control.setDirty(true);
    control.update(&context);
    EXPECT_EQ(target.colorAt(3, 3), kRed);
    EXPECT_FALSE(control.isDirty());
}

} // namespace

// SPDX-License-Identifier: MIT
#include "platform/gui/CKnob.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CSlider.h"
#include "platform/gui/ControlGeometry.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kGreen{0, 255, 0, 255};

TEST(KnobGeometry, HandleSitsAtTheAngleOfTheValue) {
    // A 40 x 40 knob at (10, 20) with a 4 x 4 handle: centre (30, 40), radius 20 - 2 - 3 = 15.
    const CRect knob(10, 20, 50, 60);
    struct Case {
        float value;
        CPoint centre;
    };
    const Case cases[] = {
        {0.0f, {19, 51}},                    // 225 degrees: down-left, 15 * 0.7071 = 10.61
        {0.5f, {30, 25}},                    // straight up
        {1.0f, {41, 51}},                    // -45 degrees: down-right
        {-1.0f, {19, 51}}, {2.0f, {41, 51}}, // out-of-range values stay at the ends
    };
    for (const Case& c : cases)
        EXPECT_EQ(knobHandleCentre(knob, c.value, 4, 4), c.centre) << c.value;
}

TEST(KnobGeometry, CircularValueFollowsThePointerAroundTheCentre) {
    const CRect knob(0, 0, 100, 100); // centre (50, 50)
    EXPECT_NEAR(knobValueAtAngle(knob, CPoint(50, 0)), 0.5f, 1e-6);
    EXPECT_NEAR(knobValueAtAngle(knob, CPoint(0, 100)), 0.0f, 1e-6);
    EXPECT_NEAR(knobValueAtAngle(knob, CPoint(100, 100)), 1.0f, 1e-6);
    EXPECT_NEAR(knobValueAtAngle(knob, CPoint(0, 50)), 1.0f / 6.0f, 1e-6);
    EXPECT_EQ(knobValueAtAngle(knob, CPoint(45, 100)), 0.0f); // dead zone, left half
    EXPECT_EQ(knobValueAtAngle(knob, CPoint(55, 100)), 1.0f); // dead zone, right half
}

TEST(KnobGeometry, LinearDragRaisesToTheRightAndUp) {
    EXPECT_FLOAT_EQ(knobLinearValue(0.5f, CPoint(0, 0), CPoint(20, 0), false), 0.6f);
    EXPECT_FLOAT_EQ(knobLinearValue(0.5f, CPoint(0, 0), CPoint(0, -20), false), 0.6f);
    EXPECT_FLOAT_EQ(knobLinearValue(0.5f, CPoint(0, 0), CPoint(-10, 10), false), 0.4f);
    EXPECT_FLOAT_EQ(knobLinearValue(0.5f, CPoint(0, 0), CPoint(20, 0), true), 0.51f);
    EXPECT_EQ(knobLinearValue(0.9f, CPoint(0, 0), CPoint(500, 0), false), 1.0f);
    EXPECT_EQ(knobLinearValue(0.1f, CPoint(0, 0), CPoint(0, 500), false), 0.0f);
}

TEST(Knob, DrawsTheHandleOverTheBackground) {
    HeadlessFrame f;
    CBitmap* face = solidBitmap(40, 40, kGreen);
    CBitmap* tick = solidBitmap(4, 4, kRed);
    auto* knob = new CKnob(CRect(10, 20, 50, 60), nullptr, 0, face, tick, CPoint());
    face->forget();
    tick->forget();
    f.frame->addView(knob);
    for (const float value : {0.0f, 0.5f, 1.0f}) {
        knob->setValue(value);
        f.frame->idle();
        const CPoint c = knob->handleCentre();
        const Surface& shown = f.window->shownPicture();
        EXPECT_EQ(shown.colorAt(c.h, c.v), kRed) << value;
        EXPECT_EQ(shown.colorAt(30, 40), kGreen) << value; // the centre is the face
    }
}

TEST(Knob, LinearModeDragRaisesTheValueAndTellsTheListener) {
    TestEditor editor;
    editor.setKnobMode(kLinearMode);
    HeadlessFrame f(CRect(0, 0, 200, 150), &editor);
    RecordingListener listener;
    auto* knob = new CKnob(CRect(10, 20, 50, 60), &listener, 3, nullptr, nullptr, CPoint());
    knob->setValue(0.5f);
    f.frame->addView(knob);
    f.window->press(kLButton, CPoint(30, 40));
    f.window->state(kLButton, CPoint(30, 40));
    f.window->state(kLButton, CPoint(50, 40));          // 20 px right: +0.1
    f.window->state(kLButton, CPoint(50, 10));          // and 30 px up: +0.25 in all
    f.window->state(kLButton | kShift, CPoint(70, 10)); // fine: 20 px more give +0.01
    f.window->state(0, CPoint(70, 10));
    f.frame->idle();
    ASSERT_EQ(listener.values.size(), 3u);
    EXPECT_FLOAT_EQ(listener.values[0], 0.6f);
    EXPECT_FLOAT_EQ(listener.values[1], 0.75f);
    EXPECT_NEAR(listener.values[2], 0.5f + 70.0f / 2000.0f, 1e-6);
    EXPECT_TRUE(f.window->scriptDone());
}

TEST(Knob, AltGivesTheCircularBehaviourInLinearMode) {
    TestEditor editor;
    editor.setKnobMode(kLinearMode);
    HeadlessFrame f(CRect(0, 0, 200, 150), &editor);
    auto* knob = new CKnob(CRect(0, 0, 100, 100), nullptr, 0, nullptr, nullptr, CPoint());
    f.frame->addView(knob);
    f.window->press(kLButton, CPoint(50, 50));
    f.window->state(kLButton, CPoint(50, 50));
    f.window->state(kLButton | kAlt, CPoint(50, 0)); // pointer straight up: 0.5
    f.window->state(0, CPoint(50, 0));
    f.frame->idle();
    EXPECT_NEAR(knob->getValue(), 0.5f, 1e-6);
}

TEST(Knob, CircularModesPlaceOrTurnTheValue) {
    struct Case {
        int mode;
        float expected;
    };
    // Pressed at the top (angle value 0.5) with the value at 0.2, dragged to the right middle
    // (angle value 5/6).
    const Case cases[] = {{kCircularMode, 5.0f / 6.0f}, {kRelativCircularMode, 0.2f + 1.0f / 3.0f}};
    for (const Case& c : cases) {
        TestEditor editor;
        editor.setKnobMode(c.mode);
        HeadlessFrame f(CRect(0, 0, 200, 150), &editor);
        auto* knob = new CKnob(CRect(0, 0, 100, 100), nullptr, 0, nullptr, nullptr, CPoint());
        knob->setValue(0.2f);
        f.frame->addView(knob);
        f.window->press(kLButton, CPoint(50, 0));
        f.window->state(kLButton, CPoint(50, 0));
        f.window->state(kLButton, CPoint(100, 50));
        f.window->state(0, CPoint(100, 50));
        f.frame->idle();
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-6) << c.mode;
    }
}

TEST(SliderGeometry, ValueAndHandlePositionMapBothWays) {
    struct Case {
        float value;
        int minPos, maxPos;
        bool fromMax;
        int position;
    };
    const Case cases[] = {
        {0.0f, 100, 200, true, 200},  {1.0f, 100, 200, true, 100},  {0.5f, 100, 200, true, 150},
        {0.0f, 100, 209, false, 100}, {1.0f, 100, 209, false, 209}, {0.25f, 100, 200, false, 125},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sliderHandlePosition(c.value, c.minPos, c.maxPos, c.fromMax), c.position);
        EXPECT_FLOAT_EQ(sliderValueAt(c.position, c.minPos, c.maxPos, c.fromMax), c.value);
    }
    EXPECT_EQ(sliderValueAt(250, 100, 200, true), 0.0f); // beyond the ends: clamped
    EXPECT_EQ(sliderValueAt(50, 100, 200, true), 1.0f);
    EXPECT_EQ(sliderValueAt(150, 100, 100, false), 0.0f); // no travel
}

TEST(Slider, HandleRectanglesFromBitmapSizesAndStyles) {
    CBitmap* track = solidBitmap(20, 120, kGreen);
    CBitmap* handle = solidBitmap(20, 20, kRed);
    // A vertical slider at (10, 100), 20 x 120, handle 20 high: positions 100 .. 200.
    CVerticalSlider vertical(CRect(10, 100, 30, 220), nullptr, 0, 100, 200, handle, track, CPoint(),
                             kBottom);
    EXPECT_EQ(vertical.handleRect(), CRect(10, 200, 30, 220));
    vertical.setValue(1.0f);
    EXPECT_EQ(vertical.handleRect(), CRect(10, 100, 30, 120));

    CBitmap* narrow = solidBitmap(10, 6, kRed);
    CHorizontalSlider horizontal(CRect(100, 0, 220, 16), nullptr, 0, 100, 209, narrow, track,
                                 CPoint(), kLeft);
    EXPECT_EQ(horizontal.handleRect(), CRect(100, 5, 110, 11)); // centred across
    horizontal.setValue(1.0f);
    EXPECT_EQ(horizontal.handleRect(), CRect(209, 5, 219, 11));
    track->forget();
    handle->forget();
    narrow->forget();
}

TEST(Slider, DragMovesTheHandleWithThePointer) {
    TestEditor editor;
    HeadlessFrame f(CRect(0, 0, 300, 300), &editor);
    RecordingListener listener;
    CBitmap* handle = solidBitmap(20, 20, kRed);
    auto* slider = new CVerticalSlider(CRect(10, 100, 30, 220), &listener, 2, 100, 200, handle,
                                       nullptr, CPoint(), kBottom);
    handle->forget();
    f.frame->addView(slider);
    // Taken at the handle's middle (value 0: handle 200..220), dragged up 50 px.
    f.window->press(kLButton, CPoint(20, 210));
    f.window->state(kLButton, CPoint(20, 210));
    f.window->state(kLButton, CPoint(20, 160));
    f.window->state(kLButton, CPoint(20, 0)); // far above: clamped
    f.window->state(0, CPoint(20, 0));
    f.frame->idle();
    ASSERT_EQ(listener.values.size(), 2u);
    EXPECT_FLOAT_EQ(listener.values[0], 0.5f);
    EXPECT_FLOAT_EQ(listener.values[1], 1.0f);
    const Surface& shown = f.window->shownPicture();
    EXPECT_EQ(shown.colorAt(20, 105), kRed);
    EXPECT_NE(shown.colorAt(20, 215), kRed);
}

TEST(OptionMenu, EntriesAndTheChosenIndexAsValue) {
    TestEditor editor;
    HeadlessFrame f(CRect(0, 0, 200, 150), &editor);
    RecordingListener listener;
    auto* menu = new COptionMenu(CRect(10, 10, 90, 30), &listener, 7, nullptr, nullptr, 0);
    for (const char* entry : {"Divisions", "", "Fine", "Pitched"})
        EXPECT_TRUE(menu->addEntry(entry));
    EXPECT_TRUE(menu->addEntry("First", 0));
    f.frame->addView(menu);
    ASSERT_EQ(menu->getNbEntries(), 5);
    EXPECT_STREQ(menu->getEntry(0), "First");
    EXPECT_STREQ(menu->getEntry(2), "");
    EXPECT_EQ(menu->getEntry(5), nullptr);
    EXPECT_EQ(menu->getEntry(-1), nullptr);

    f.window->press(kLButton, CPoint(20, 20));
    f.window->choose(3);
    f.frame->idle();
    EXPECT_EQ(menu->getValue(), 3.0f);
    EXPECT_EQ(menu->getCurrent(), 3);
    EXPECT_EQ(listener.values, std::vector<float>{3.0f});
    EXPECT_EQ(f.window->lastPopupEntries(),
              (std::vector<std::string>{"First", "Divisions", "", "Fine", "Pitched"}));

    // Dismissed, and a middle-button press: no change, no notification.
    f.window->press(kLButton, CPoint(20, 20));
    f.window->choose(-1);
    f.window->press(kMButton, CPoint(20, 20));
    f.window->state(kMButton, CPoint(20, 20));
    f.frame->idle();
    EXPECT_EQ(menu->getValue(), 3.0f);
    EXPECT_EQ(listener.values.size(), 1u);
}

TEST(OptionMenu, ValueOutsideTheEntriesNamesNone) {
    COptionMenu menu(CRect(0, 0, 10, 10), nullptr, 0);
    menu.addEntry("a");
    menu.addEntry("b");
    for (const float v : {-1.0f, 2.0f, 7.0f}) {
        menu.setValue(v);
        EXPECT_EQ(menu.getCurrent(), -1) << v;
    }
    menu.setValue(1.0f);
    EXPECT_EQ(menu.getCurrent(), 1);
}

TEST(OptionMenu, ShadowTextDrawsTheShadowColourOffsetFromTheText) {
    HeadlessFrame f(CRect(0, 0, 120, 40));
    CBitmap* back = solidBitmap(100, 24, kWhiteCColor);
    auto* menu = new COptionMenu(CRect(10, 8, 110, 32), nullptr, 0, back, nullptr, kShadowText);
    back->forget();
    menu->setFont(kNormalFont);
    menu->setFontColor(kBlackCColor);
    menu->setShadowColor(kGreyCColor);
    menu->setHoriAlign(kCenterText);
    menu->addEntry("MMMM");
    f.frame->addView(menu);
    f.frame->idle();
    const Surface& shown = f.window->shownPicture();
    // Inside the white menu: dark text with a grey shadow one pixel right and down, so the
    // shadow reaches one column and one row further than the text.
    int dark = 0;
    int grey = 0;
    CPoint darkEnd, greyEnd;
    const CRect r = menu->getViewSize();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const CColor c = shown.colorAt(x, y);
            if (c.red < 40) {
                ++dark;
                darkEnd = CPoint(std::max(darkEnd.h, x), std::max(darkEnd.v, y));
            } else if (c.red > 100 && c.red < 160 && c.red == c.green && c.green == c.blue) {
                ++grey;
                greyEnd = CPoint(std::max(greyEnd.h, x), std::max(greyEnd.v, y));
            }
        }
    EXPECT_EQ(shown.colorAt(r.left + 1, r.top + 1), kWhiteCColor);
    EXPECT_EQ(greyEnd, CPoint(darkEnd.h + 1, darkEnd.v + 1));
    EXPECT_GT(dark, 10);
    EXPECT_GT(grey, 10);
}

} // namespace

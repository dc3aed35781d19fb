// SPDX-License-Identifier: MIT
// RepeatEditor against small fixture skins on the headless backend: which widgets it builds and
// where, what their handles span, menu entries, drawing and hit order, the automation a gesture
// sends, and how open and close treat the control table.
#include "editor/RepeatEditor.h"
#include "editor/ControlPlacement.h"
#include "editor/XYPadControl.h"
#include "tests/editor/EditorFixtures.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CSlider.h"
#include "platform/gui/headless/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using fixtures::Automation;
using fixtures::fileColour;

// Every doIdleStuff runs an idle pass at once, without sleeping.
class InstantClock : public IdleClock {
public:
    uint32_t milliseconds() override { return now += 1000; }
    void sleep(uint32_t) override {}
    uint32_t now = 0;
};

class EditorTest : public ::testing::Test {
protected:
    // Writes the skin and builds the rig with its editor; layout before calling open().
    void build() {
        base = skin.write(folder);
        rig = std::make_unique<fixtures::HostedEditor>(base);
        rig->editor().setIdleClock(clock);
    }
    void open() {
        ASSERT_TRUE(rig->editor().open(nullptr));
        frame = rig->editor().getFrame();
        ASSERT_NE(frame, nullptr);
        window = dynamic_cast<HeadlessWindow*>(frame->getWindow());
        ASSERT_NE(window, nullptr);
    }
    // The widget of a slot, found among the frame's views by tag.
    CControl* widget(int slot) const {
        for (int i = 0; i < frame->getNbViews(); ++i)
            if (auto* control = dynamic_cast<CControl*>(frame->getView(i));
                control && control->getTag() == slot)
                return control;
        return nullptr;
    }
    std::vector<long> tagsInFrameOrder() const {
        std::vector<long> tags;
        for (int i = 0; i < frame->getNbViews(); ++i)
            tags.push_back(static_cast<CControl*>(frame->getView(i))->getTag());
        return tags;
    }
    CColor shown(int x, int y) {
        rig->editor().idle();
        return frame->getPicture().colorAt(x, y);
    }

    fixtures::TempFolder folder;
    fixtures::SkinFolder skin;
    std::string base;
    InstantClock clock;
    std::unique_ptr<fixtures::HostedEditor> rig;
    CFrame* frame = nullptr;
    HeadlessWindow* window = nullptr;
};

TEST_F(EditorTest, ReportsFourHundredByTwoSeventyFiveAndOpensAnEightHundredBySixHundredFrame) {
    build();
    EXPECT_EQ(rig->editor().getRect(), CRect(0, 0, 400, 275));
    open();
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 800, 600));
    EXPECT_EQ(rig->editor().getKnobMode(), kLinearMode);
    EXPECT_TRUE(rig->editor().isEditorOpen());
}

TEST_F(EditorTest, NoLaidOutSlotShowsTheBackgroundAloneAtItsOwnSize) {
    build();
    open();
    EXPECT_EQ(frame->getNbViews(), 0);
    EXPECT_EQ(shown(0, 0), fileColour(kBackgroundBitmap));
    EXPECT_EQ(shown(399, 274), fileColour(kBackgroundBitmap));
    EXPECT_EQ(shown(400, 0), kBlackCColor); // not stretched to the frame
    EXPECT_EQ(shown(0, 275), kBlackCColor);
}

TEST_F(EditorTest, WidgetRectanglesAndHandleRangesComeFromTheBitmapSizes) {
    build();
    rig->layout(0, "Knob", 10, 20);
    rig->layout(1, "XYPad", 300, 20);
    rig->layout(2, "SliderV", 200, 100);
    rig->layout(3, "SliderH", 100, 300);
    rig->layout(4, "Menu", 50, 400);
    open();
    ASSERT_EQ(tagsInFrameOrder(), (std::vector<long>{0, 1, 2, 3, 4}));
    EXPECT_NE(dynamic_cast<CKnob*>(widget(0)), nullptr);
    EXPECT_NE(dynamic_cast<XYPadControl*>(widget(1)), nullptr);
    EXPECT_NE(dynamic_cast<COptionMenu*>(widget(4)), nullptr);
    EXPECT_EQ(widget(0)->getViewSize(), CRect(10, 20, 50, 70));   // knob.bmp 40 x 50
    EXPECT_EQ(widget(1)->getViewSize(), CRect(300, 20, 364, 68)); // XYPad1.bmp 64 x 48
    EXPECT_EQ(widget(2)->getViewSize(), CRect(200, 100, 220, 220));
    EXPECT_EQ(widget(3)->getViewSize(), CRect(100, 300, 220, 316));
    EXPECT_EQ(widget(4)->getViewSize(), CRect(50, 400, 140, 418)); // Menu1.bmp 90 x 18

    // Slider2.bmp 120 high, Slider2Handle.bmp 20 high: 100 .. 220 - 20.
    auto* vertical = dynamic_cast<CVerticalSlider*>(widget(2));
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->getMinPos(), 100);
    EXPECT_EQ(vertical->getMaxPos(), 200);
    // Slider1.bmp 120 wide, Slider1Handle.bmp 20 wide and 10 high: 100 .. 220 - 10 - 1.
    auto* horizontal = dynamic_cast<CHorizontalSlider*>(widget(3));
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->getMinPos(), 100);
    EXPECT_EQ(horizontal->getMaxPos(), 209);

    // The editor dropped its references on the control bitmaps: each widget holds its own.
    EXPECT_EQ(widget(0)->getBackground()->getNbReference(), 1);
    // The background is held by the editor and by the frame until close.
    EXPECT_EQ(frame->getBackground()->getNbReference(), 2);
}

TEST_F(EditorTest, MissingSizeBitmapGivesAnEmptyRectangleAtTheLayoutPosition) {
    skin.specs[kKnobBitmap].width = 0; // knob.bmp not written
    build();
    rig->layout(0, "Knob", 10, 20);
    open();
    ASSERT_NE(widget(0), nullptr);
    EXPECT_EQ(widget(0)->getViewSize(), CRect(10, 20, 10, 20));
}

// A listed skin whose folder is missing ("My" of a list line "My Skin"), or which lacks some of
// its bitmaps, draws with the Default skin's in their place: the editor is never black.
TEST_F(EditorTest, BitmapsTheCurrentSkinLacksComeFromTheDefaultSkin) {
    build();
    const auto half = folder.path() / "KestraSkins" / "Half";
    std::filesystem::create_directories(half);
    const fixtures::Rgb own{1, 2, 3};
    fixtures::writeBmp(half / "ui1.bmp", 400, 275, own);
    rig->layout(3, "Knob", 10, 20);
    const struct {
        const char* skin;
        CColor background;
    } cases[] = {
        {"My", fileColour(kBackgroundBitmap)},
        {"Half", CColor{own.red, own.green, own.blue, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skin);
        std::snprintf(rig->skins.currentSkinName, sizeof rig->skins.currentSkinName, "%s", c.skin);
        open();
        EXPECT_EQ(shown(300, 250), c.background);
        ASSERT_NE(widget(3), nullptr);
        EXPECT_EQ(widget(3)->getViewSize(), CRect(10, 20, 50, 70)) << "sized by Default's knob";
        EXPECT_EQ(shown(30, 22), fileColour(kKnobBitmap));
        rig->editor().close();
    }
}

// Layout positions may be any 32-bit number; a control whose rectangle or handle range leaves
// the toolkit's coordinates is not created, and the others are.
TEST_F(EditorTest, AControlWhoseRectangleDoesNotFitIsNotCreated) {
    build();
    rig->layout(0, "Knob", 2147483600, 20);   // 2147483600 + 40 leaves the 32-bit range
    rig->layout(1, "XYPad", 20, -2147483647); // top far above any screen
    rig->layout(2, "SliderV", 16777200, 10);  // right edge 16777220 just past the limit
    rig->layout(3, "SliderH", -2147483648, 0);
    rig->layout(4, "Menu", 10, 2147483647);
    rig->layout(5, "Knob", 16777176, -16777216); // right edge 16777216: exactly fits
    rig->layout(9, "Knob", 100, 100);
    open();
    EXPECT_EQ(tagsInFrameOrder(), (std::vector<long>{5, 9}));
    EXPECT_EQ(widget(5)->getViewSize(), CRect(16777176, -16777216, 16777216, -16777166));
    for (int slot : {0, 1, 2, 3, 4})
        EXPECT_EQ(rig->controls.slots[slot].attached(), nullptr) << slot;
    rig->editor().idle();
}

TEST(ControlPlacement, RectanglesWithinTheCoordinatesOnly) {
    const int32_t limit = int32_t(kMaxControlCoordinate);
    const struct {
        int32_t x, y, width, height;
        std::optional<CRect> placed;
    } cases[] = {
        {10, 20, 40, 50, CRect(10, 20, 50, 70)},
        {10, 20, 0, 0, CRect(10, 20, 10, 20)},
        {10, 20, -5, -6, CRect(5, 14, 10, 20)},
        {-limit, -limit, 0, 0, CRect(-limit, -limit, -limit, -limit)},
        {limit - 74, 0, 74, 1, CRect(limit - 74, 0, limit, 1)},
        {limit - 73, 0, 74, 1, std::nullopt},
        {2147483600, 0, 74, 1, std::nullopt},
        {0, INT32_MIN, 1, 1, std::nullopt},
        {0, INT32_MAX, 1, INT32_MAX, std::nullopt},
        {-limit, 0, -1, 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(controlRectangle(c.x, c.y, c.width, c.height), c.placed)
            << c.x << ", " << c.y << ", " << c.width << " x " << c.height;
    EXPECT_EQ(controlCoordinate(kMaxControlCoordinate), limit);
    EXPECT_EQ(controlCoordinate(int64_t{INT32_MIN} - 1), std::nullopt);
}

TEST_F(EditorTest, OnlyKnownTypesOnPageZeroInTheParameterSlotsGetWidgets) {
    build();
    rig->layout(0, "Knob", 10, 10);
    rig->layout(1, "knob", 60, 10);          // letter case matters
    rig->layout(2, "Slider", 110, 10);       // no such widget
    rig->layout(3, "Knob", 160, 10, "x", 1); // another page
    rig->layout(5, "None", 210, 10);
    rig->layout(9, "Knob", 260, 10);
    rig->layout(10, "Knob", 310, 10); // beyond the parameters
    open();
    EXPECT_EQ(tagsInFrameOrder(), (std::vector<long>{0, 9}));
    for (int slot = 0; slot < kNumControlSlots; ++slot)
        EXPECT_EQ(rig->controls.slots[slot].attached(), widget(slot)) << slot;
}

TEST_F(EditorTest, MenuEntriesAreTheCommaSeparatedPiecesEmptyOnesIncluded) {
    const std::string longPiece(60, 'w');
    const struct {
        std::string description;
        std::vector<std::string> entries;
    } cases[] = {
        {"Divisions,Fine,Pitched,Off", {"Divisions", "Fine", "Pitched", "Off"}},
        {"Off,,High-pass", {"Off", "", "High-pass"}},
        {"Low,", {"Low", ""}},
        {"", {""}},
        {",", {"", ""}},
        {"a," + longPiece + ",b", {"a", std::string(kMaxMenuEntryLength, 'w'), "b"}},
        {"one word", {"one word"}},
    };
    build();
    for (const auto& c : cases) {
        rig->layout(7, "Menu", 50, 50, c.description.c_str());
        open();
        auto* menu = dynamic_cast<COptionMenu*>(widget(7));
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> entries;
        for (int i = 0; i < menu->getNbEntries(); ++i)
            entries.push_back(menu->getEntry(i));
        EXPECT_EQ(entries, c.entries) << c.description;
        rig->editor().close();
    }
}

// The menu shows its current entry in black, centred, over its background bitmap.
TEST_F(EditorTest, MenuDrawsItsEntryInBlackCentredOnItsBitmap) {
    const CColor white{255, 255, 255, 255};
    skin.specs[kMenuBitmap] = {90, 18, white};
    build();
    rig->layout(7, "Menu", 50, 50, "HHHH,Off");
    open();
    rig->editor().idle();
    const Surface& picture = frame->getPicture();
    int dark = 0, left = 1000, right = -1;
    for (int y = 50; y < 68; ++y)
        for (int x = 50; x < 140; ++x)
            if (const CColor c = picture.colorAt(x, y); c.red < 40 && c.green < 40 && c.blue < 40) {
                ++dark;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GT(dark, 10) << "no black text on the menu";
    EXPECT_NEAR((left + right) / 2.0, 95.0, 3.0) << "text not centred";
    EXPECT_EQ(picture.colorAt(51, 51), white); // the bitmap around the text
}

TEST_F(EditorTest, ChoosingAMenuEntrySendsItsIndexInParameterUnits) {
    build();
    rig->layout(7, "Menu", 50, 50, "Off,Low-pass,High-pass,Band");
    open();
    window->press(kLButton, CPoint(60, 55));
    window->choose(2);
    rig->editor().idle();
    EXPECT_EQ(window->lastPopupEntries().size(), 4u);
    EXPECT_EQ(widget(7)->getValue(), 2.0f);
    EXPECT_EQ(rig->automation, (std::vector<Automation>{{7, 2.0f / 128.0f}}));
    EXPECT_EQ(rig->controls.slots[7].mapped(), 2.0f);
}

// Two overlapping widgets: the higher slot is drawn on top and takes the press, whichever
// widget types they are.
TEST_F(EditorTest, OverlappingWidgetsAreDrawnAndHitInSlotOrder) {
    const CPoint overlap(140, 108);
    for (bool knobOnTop : {true, false}) {
        build();
        rig->layout(2, knobOnTop ? "Menu" : "Knob", knobOnTop ? 100 : 120, knobOnTop ? 100 : 105,
                    "");
        rig->layout(3, knobOnTop ? "Knob" : "Menu", knobOnTop ? 120 : 100, knobOnTop ? 105 : 100,
                    "");
        open();
        const CColor top = fileColour(knobOnTop ? kKnobBitmap : kMenuBitmap);
        EXPECT_EQ(shown(overlap.h, overlap.v), top) << "knob on top: " << knobOnTop;

        window->press(kLButton, overlap);
        if (knobOnTop)
            window->state(kLButton, CPoint(overlap.h + 40, overlap.v - 40)); // turn it up
        else
            window->choose(0); // the menu opens at the press
        rig->editor().idle();
        ASSERT_FALSE(rig->automation.empty()) << "knob on top: " << knobOnTop;
        for (const Automation& a : rig->automation)
            EXPECT_EQ(a.index, 3) << "knob on top: " << knobOnTop;
        rig->editor().close();
        rig.reset();
    }
}

TEST_F(EditorTest, PadDragSendsPositionCutoffRepeatAndReverseOnEachChangeThenZeros) {
    build();
    rig->layout(1, "XYPad", 300, 20); // 64 x 48
    rig->layout(3, "Knob", 10, 10);
    open();
    window->press(kLButton, CPoint(300, 20));
    window->state(kLButton, CPoint(300, 20));
    window->state(kLButton, CPoint(316, 32));
    window->state(kLButton, CPoint(316, 32)); // resting: nothing to send
    window->state(kLButton | kRButton, CPoint(332, 44));
    window->state(kLButton, CPoint(400, 100));
    rig->editor().idle();
    const std::vector<Automation> expected = {
        {3, 0.0f},  {4, 0.0f},  {5, 1.0f}, {6, 0.0f}, // pressed at the top-left corner
        {3, 0.25f}, {4, 0.25f}, {5, 1.0f}, {6, 0.0f}, // (316, 32)
        {3, 0.5f},  {4, 0.5f},  {5, 1.0f}, {6, 1.0f}, // (332, 44), right button too
        {3, 1.0f},  {4, 1.0f},  {5, 1.0f}, {6, 0.0f}, // beyond the bottom-right corner
        {3, 0.0f},  {4, 0.0f},  {5, 0.0f}, {6, 0.0f}, // released
    };
    EXPECT_EQ(rig->automation, expected);
    // The knob attached to the position slot followed the pad, back to 0 at the end: the
    // release came within the last idle's events, so its value shows at the next one.
    rig->editor().idle();
    EXPECT_EQ(widget(3)->getValue(), 0.0f);
    EXPECT_GE(rig->idleCalls, 3); // the host breathed on every pass
}

// Repeat (slot 5) is a switch: its slider's handle jumps to the end nearer to where it is
// dragged and shows the state the engine plays. Slider1.bmp is 120 x 16 at (100, 300), its
// handle 20 x 10: the leading edge moves from 100 to 209, and the handle spans rows 303 to 312.
TEST_F(EditorTest, ASwitchSliderShowsItsHandleAtTheEndItSnappedTo) {
    build();
    rig->layout(5, "SliderH", 100, 300);
    rig->layout(4, "SliderH", 100, 340); // not a switch: stays where it is dragged
    open();
    const CColor handle = fileColour(kHorizontalSliderHandleBitmap);
    const CColor track = fileColour(kHorizontalSliderBitmap);
    struct Case {
        int slot;
        int dragTo; // the pointer, 5 pixels right of the handle's leading edge
        float value;
        int handleLeft;
    };
    const Case cases[] = {
        {5, 140, 0.0f, 100},        // edge 135: 35 of 109, nearer off
        {5, 170, 1.0f, 209},        // edge 165: 65 of 109, nearer on
        {5, 120, 0.0f, 100},        // back below the middle
        {4, 170, 65.0f / 109, 165}, // a plain slider keeps the place
    };
    for (const Case& c : cases) {
        const int row = c.slot == 5 ? 308 : 348;
        const int from = static_cast<CSlider*>(widget(c.slot))->handleRect().left + 5;
        window->press(kLButton, CPoint(from, row));
        window->state(kLButton, CPoint(from, row));
        window->state(kLButton, CPoint(c.dragTo, row));
        rig->editor().idle();
        EXPECT_FLOAT_EQ(widget(c.slot)->getValue(), c.value) << c.dragTo;
        EXPECT_EQ(shown(c.handleLeft, row), handle) << c.dragTo;
        EXPECT_EQ(shown(c.handleLeft == 100 ? 200 : 101, row), track) << c.dragTo;
    }
}

// Decisions for a layout that breaks the pad's slot convention.
TEST_F(EditorTest, OnlyAPadInSlotOneDrivesTheRepeat) {
    build();
    rig->layout(1, "Knob", 10, 10);    // not a pad: read through its value
    rig->layout(2, "XYPad", 100, 100); // a pad elsewhere: likewise
    open();
    window->press(kLButton, CPoint(20, 20));
    window->state(kLButton, CPoint(20, 20));
    window->state(kLButton, CPoint(60, 0));
    rig->editor().idle();
    window->press(kLButton, CPoint(110, 110));
    window->state(kLButton, CPoint(110, 110));
    window->state(kLButton, CPoint(120, 120));
    rig->editor().idle();
    ASSERT_FALSE(rig->automation.empty());
    for (const Automation& a : rig->automation)
        EXPECT_TRUE(a.index == 1 || a.index == 2) << a.index;
    EXPECT_EQ(rig->automation.front().index, 1);
    EXPECT_EQ(rig->automation.back().index, 2);
}

TEST_F(EditorTest, CloseDetachesEverySlotAndTheNextOpenStartsFromTheSlotValues) {
    build();
    rig->layout(0, "Knob", 10, 10);
    rig->layout(9, "SliderV", 100, 10);
    open();
    rig->setParameter(0, 0.25f);
    rig->editor().idle();
    EXPECT_EQ(widget(0)->getValue(), 0.25f);
    rig->editor().close();
    EXPECT_FALSE(rig->editor().isEditorOpen());
    EXPECT_EQ(rig->editor().getFrame(), nullptr);
    for (const ControlSlot& slot : rig->controls.slots)
        EXPECT_EQ(slot.attached(), nullptr);
    rig->setParameter(0, 0.75f); // reaches no widget
    rig->setParameter(9, 0.5f);
    open();
    EXPECT_EQ(widget(0)->getValue(), 0.75f);
    EXPECT_EQ(widget(9)->getValue(), 0.5f);
}

// A change from any thread, the audio thread included, only marks its slot; the widget follows
// at the next idle on the editor's own thread, and only the marked widgets are written.
TEST_F(EditorTest, AParameterChangeReachesItsWidgetAtTheNextIdle) {
    build();
    rig->layout(0, "Knob", 10, 10);
    rig->layout(3, "Knob", 60, 10);
    rig->layout(7, "Menu", 50, 100, "Off,Low-pass,High-pass");
    open();
    widget(3)->setValue(0.9f); // a value only the widget holds
    std::thread audio([this] {
        rig->setParameter(0, 0.6f);
        rig->setParameter(7, 2.0f / 128.0f);
    });
    audio.join();
    EXPECT_EQ(widget(0)->getValue(), 0.0f) << "no widget is written outside the idle";
    EXPECT_EQ(widget(7)->getValue(), 0.0f);
    rig->editor().idle();
    EXPECT_EQ(widget(0)->getValue(), 0.6f);
    EXPECT_EQ(widget(7)->getValue(), 2.0f) << "a menu shows its entry";
    EXPECT_EQ(widget(3)->getValue(), 0.9f) << "an unmarked slot is left alone";
    rig->editor().close();
    rig->setParameter(3, 0.1f);
    open();
    EXPECT_EQ(widget(3)->getValue(), 0.1f) << "a change while closed shows at the next open";
}

// A host that closes the editor and opens it again within one idle interval still sees the new
// window painted at its open, not only at some later idle.
TEST_F(EditorTest, AnEditorReopenedWithinOneIdleIntervalPaintsAtOnce) {
    class StoppedClock : public IdleClock {
    public:
        uint32_t milliseconds() override { return 5000; }
        void sleep(uint32_t) override {}
    } stopped;
    build();
    rig->editor().setIdleClock(stopped);
    open();
    EXPECT_GT(window->showCount(), 0);
    rig->editor().doIdleStuff(); // the next idle is now a whole interval away
    rig->editor().close();
    open();
    EXPECT_GT(window->showCount(), 0) << "the reopened window was not painted";
}

TEST_F(EditorTest, OpeningTwiceWithoutCloseKeepsOneFrame) {
    build();
    rig->layout(0, "Knob", 10, 10);
    open();
    CBitmap* firstBackground = frame->getBackground();
    firstBackground->remember();
    open();
    EXPECT_EQ(firstBackground->getNbReference(), 1) << "the first frame was not released";
    firstBackground->forget();
    EXPECT_EQ(rig->controls.slots[0].attached(), widget(0));
}

TEST_F(EditorTest, DestroyedWhileOpenReleasesEverything) {
    build();
    rig->layout(1, "XYPad", 300, 20);
    rig->layout(7, "Menu", 50, 50, "a,b");
    open();
    CBitmap* background = frame->getBackground();
    background->remember();
    rig.reset(); // the editor is deleted with its frame still open
    EXPECT_EQ(background->getNbReference(), 1);
    background->forget();
}

} // namespace

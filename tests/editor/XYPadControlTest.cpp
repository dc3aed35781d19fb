// SPDX-License-Identifier: MIT
// The XY pad on its own: the corner highlights read back from the composed picture, the idle
// look, and pointer tracking driven by scripted pointer states of the headless window.
#include "editor/XYPadControl.h"
#include "tests/editor/EditorFixtures.h"

#include "platform/gui/CFrame.h"
#include "platform/gui/headless/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using fixtures::solidBitmap;

constexpr CRect kFrameRect(0, 0, 200, 150);
constexpr CRect kPadRect(10, 20, 60, 60); // 50 wide, 40 high
constexpr CColor kWhite{255, 255, 255, 255};

struct Report {
    float x, y, press, right;
    bool operator==(const Report&) const = default;
};

class RecordingListener : public CControlListener {
public:
    void valueChanged(CDrawContext*, CControl* control) override {
        auto* pad = static_cast<XYPadControl*>(control);
        reports.push_back({pad->xValue, pad->yValue, pad->pressValue, pad->rightValue});
    }
    std::vector<Report> reports;
};

// A frame on a headless window holding one pad; images that are null stay out of the pad.
class PadFixture {
public:
    explicit PadFixture(CBitmap* background, CBitmap* tl = nullptr, CBitmap* tr = nullptr,
                        CBitmap* bl = nullptr, CBitmap* br = nullptr) {
        auto headless = std::make_unique<HeadlessWindow>(kFrameRect);
        window = headless.get();
        frame = std::make_unique<CFrame>(kFrameRect, std::move(headless), nullptr);
        pad = new XYPadControl(kPadRect, &listener, 1, background, tl, tr, bl, br, frame.get());
        frame->addView(pad);
        // The pad holds its own references now.
        for (CBitmap* image : {background, tl, tr, bl, br})
            if (image)
                image->forget();
    }

    // Draws the pad pressed at (x, y) and answers the red channel at the pad's pixel (px, py).
    int pressedRed(float x, float y, int px = 5, int py = 5) {
        pad->pressValue = 1.0f;
        pad->xValue = x;
        pad->yValue = y;
        pad->draw(frame->getContext());
        return frame->getPicture().colorAt(kPadRect.left + px, kPadRect.top + py).red;
    }

    CColor pictureAt(int px, int py) const {
        return frame->getPicture().colorAt(kPadRect.left + px, kPadRect.top + py);
    }

    RecordingListener listener;
    HeadlessWindow* window;
    std::unique_ptr<CFrame> frame;
    XYPadControl* pad;
};

struct OpacityCase {
    float x, y;
    int topLeft, topRight, bottomLeft, bottomRight;
};

// White corner images over a black background: the composed red channel is the opacity.
TEST(XYPadLook, CornerOpacitiesReadBackFromThePicture) {
    const OpacityCase cases[] = {
        {0.0f, 0.0f, 255, 51, 63, 48}, {1.0f, 0.0f, 42, 255, 48, 63}, {0.0f, 1.0f, 42, 38, 255, 63},
        {1.0f, 1.0f, 31, 51, 63, 255}, {0.5f, 0.5f, 56, 66, 81, 81},
    };
    for (const OpacityCase& c : cases) {
        const int expected[4] = {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight};
        for (int corner = 0; corner < 4; ++corner) {
            CBitmap* images[4] = {};
            images[corner] = solidBitmap(50, 40, kWhite);
            PadFixture f(solidBitmap(50, 40, kBlackCColor), images[0], images[1], images[2],
                         images[3]);
            EXPECT_EQ(f.pressedRed(c.x, c.y), expected[corner])
                << "pointer (" << c.x << ", " << c.y << "), corner image " << corner;
        }
    }
}

// All four images at once: bottom-left, bottom-right, top-right, then top-left on top, each
// blended as dst = (src * a + dst * (255 - a) + 127) / 255.
TEST(XYPadLook, CornersBlendBottomLeftBottomRightTopRightTopLeft) {
    PadFixture f(solidBitmap(50, 40, CColor{0, 0, 0, 255}), solidBitmap(50, 40, {255, 0, 0, 255}),
                 solidBitmap(50, 40, {0, 255, 0, 255}), solidBitmap(50, 40, {0, 0, 255, 255}),
                 solidBitmap(50, 40, {255, 255, 255, 255}));
    f.pressedRed(0.5f, 0.5f);
    // Opacities at the centre: top-left 56, top-right 66, bottom-left 81, bottom-right 81.
    auto blend = [](int src, int dst, int a) { return (src * a + dst * (255 - a) + 127) / 255; };
    int r = 0, g = 0, b = 0;
    r = blend(0, r, 81), g = blend(0, g, 81), b = blend(255, b, 81);     // bottom-left
    r = blend(255, r, 81), g = blend(255, g, 81), b = blend(255, b, 81); // bottom-right
    r = blend(0, r, 66), g = blend(255, g, 66), b = blend(0, b, 66);     // top-right
    r = blend(255, r, 56), g = blend(0, g, 56), b = blend(0, b, 56);     // top-left
    const CColor seen = f.pictureAt(25, 20);
    EXPECT_EQ(seen.red, r);
    EXPECT_EQ(seen.green, g);
    EXPECT_EQ(seen.blue, b);
}

TEST(XYPadLook, IdleLookIsTheBackgroundAloneWhateverTheLastPosition) {
    const CColor grey{90, 100, 110, 255};
    PadFixture f(solidBitmap(50, 40, grey), solidBitmap(50, 40, kWhite),
                 solidBitmap(50, 40, kWhite), solidBitmap(50, 40, kWhite),
                 solidBitmap(50, 40, kWhite));
    EXPECT_NE(f.pressedRed(0.2f, 0.7f), grey.red);
    f.pad->pressValue = 0.0f; // released with the position left where it was
    f.pad->draw(f.frame->getContext());
    for (auto [px, py] : {std::pair{0, 0}, {49, 0}, {0, 39}, {49, 39}, {25, 20}})
        EXPECT_EQ(f.pictureAt(px, py), grey) << px << ", " << py;
    // Nothing outside the pad was touched.
    EXPECT_EQ(f.frame->getPicture().colorAt(kPadRect.right, kPadRect.top), kBlackCColor);
}

// A corner image smaller than the pad blends only over the part it covers, from its top-left.
TEST(XYPadLook, SmallerCornerImageCoversOnlyItsOwnArea) {
    PadFixture f(solidBitmap(50, 40, kBlackCColor), solidBitmap(20, 10, kWhite));
    f.pressedRed(0.0f, 0.0f);
    EXPECT_EQ(f.pictureAt(19, 9).red, 255);
    EXPECT_EQ(f.pictureAt(20, 9).red, 0);
    EXPECT_EQ(f.pictureAt(19, 10).red, 0);
}

TEST(XYPadImages, HoldsOneReferenceOnEachImageUntilDestroyed) {
    std::vector<CBitmap*> images;
    for (int i = 0; i < 5; ++i)
        images.push_back(solidBitmap(50, 40, kWhite));
    {
        auto frame = std::make_unique<CFrame>(
            kFrameRect, std::make_unique<HeadlessWindow>(kFrameRect), nullptr);
        auto pad = std::make_unique<XYPadControl>(kPadRect, nullptr, 1, images[0], images[1],
                                                  images[2], images[3], images[4], frame.get());
        for (CBitmap* image : images)
            EXPECT_EQ(image->getNbReference(), 2);
        EXPECT_EQ(pad->getBackground(), nullptr);
    }
    for (CBitmap* image : images) {
        EXPECT_EQ(image->getNbReference(), 1);
        image->forget();
    }
}

// Pointer tracking. Each scripted state is one poll of the buttons; the first poll gives the
// buttons of the press. A poll that changes nothing is not reported.
struct TrackingCase {
    const char* name;
    std::vector<std::pair<long, CPoint>> states; // after the press at the first state's point
    std::vector<Report> expected;
};

TEST(XYPadTracking, ReportsEachChangeAndOneAllZeroRoundOnRelease) {
    const float lastColumn = 49.0f / 50.0f;
    const float lastRow = 39.0f / 40.0f;
    const TrackingCase cases[] = {
        {"press on the top-left pixel",
         {{kLButton, {10, 20}}, {kLButton, {10, 20}}},
         {{0, 0, 1, 0}, {0, 0, 0, 0}}},
        {"last column and last row",
         {{kLButton, {59, 59}}, {kLButton, {59, 59}}},
         {{lastColumn, lastRow, 1, 0}, {0, 0, 0, 0}}},
        {"on the right and bottom edges",
         {{kLButton, {60, 60}}, {kLButton, {60, 60}}},
         {{1, 1, 1, 0}, {0, 0, 0, 0}}},
        {"dragged beyond every edge, released outside",
         {{kLButton, {30, 40}},
          {kLButton, {-500, 40}},
          {kLButton, {500, -3}},
          {kLButton, {35, 900}},
          {0, {700, 700}}},
         {{0.4f, 0.5f, 1, 0}, {0, 0.5f, 1, 0}, {1, 0, 1, 0}, {0.5f, 1, 1, 0}, {0, 0, 0, 0}}},
        {"right button reverses",
         {{kRButton, {35, 40}}, {kRButton, {35, 40}}},
         {{0.5f, 0.5f, 1, 1}, {0, 0, 0, 0}}},
        {"right released while left still held",
         {{kLButton | kRButton, {35, 40}},
          {kLButton | kRButton, {35, 40}},
          {kLButton, {35, 40}},
          {kLButton, {35, 40}}},
         {{0.5f, 0.5f, 1, 1}, {0.5f, 0.5f, 1, 0}, {0, 0, 0, 0}}},
        {"modifier keys play no part",
         {{kLButton | kShift | kAlt, {35, 40}}, {kLButton | kControl, {35, 40}}},
         {{0.5f, 0.5f, 1, 0}, {0, 0, 0, 0}}},
        {"middle button alone does nothing", {{kMButton, {35, 40}}, {kMButton, {35, 40}}}, {}},
    };
    for (const TrackingCase& c : cases) {
        PadFixture f(solidBitmap(50, 40, kBlackCColor));
        f.pad->takeDirty();
        for (const auto& [buttons, where] : c.states)
            f.window->state(buttons, where);
        // The press as the window reports it; the pad tracks until the script releases.
        f.frame->onMouseDown(c.states.front().second, c.states.front().first);
        EXPECT_EQ(f.listener.reports, c.expected) << c.name;
        EXPECT_EQ(f.pad->isDirty(), !c.expected.empty()) << c.name;
        EXPECT_EQ(f.pad->xValue + f.pad->yValue + f.pad->pressValue + f.pad->rightValue, 0.0f)
            << c.name;
    }
}

TEST(XYPadGeometry, FractionIsClampedAndAZeroSizePadReportsZero) {
    EXPECT_EQ(padFraction(10, 10, 60), 0.0f);
    EXPECT_EQ(padFraction(59, 10, 60), 49.0f / 50.0f);
    EXPECT_EQ(padFraction(60, 10, 60), 1.0f);
    EXPECT_EQ(padFraction(-100, 10, 60), 0.0f);
    EXPECT_EQ(padFraction(10, 10, 10), 0.0f); // 0 / 0
    EXPECT_EQ(padFraction(11, 10, 10), 1.0f);
}

} // namespace

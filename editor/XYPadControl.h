// SPDX-License-Identifier: MIT
// The editor's two-dimensional pad. While the left or the right mouse button is held on it, it
// reports where the pointer is (0..1 across, 0..1 down) with the two button states, and keeps
// reporting while the pointer is dragged, also outside the pad, until the buttons are released.
// A report is made when a value changes, not while the pointer rests: a held pad sends nothing
// until it moves.
// It shows which corner the pointer is near by blending four corner images over its background;
// with no button held it shows the background alone.
//
// Threads: user-interface thread only. The inherited control value may be stored from any thread
// (the control table pushes parameter changes into it); it only marks the pad for a redraw.
#pragma once

#include "platform/gui/CControl.h"

#include <cstdint>
#include <memory>

class CBitmap;
class COffscreenContext;

// Where the pad's corner images sit in its image table, and the fall-off of each highlight: an
// image blends with opacity trunc(255 / (falloff * d + 1)), d the distance from the pointer
// (both coordinates 0..1) to the image's corner point.
struct XYPadCorner {
    int image; // index into the corner images: top-left, top-right, bottom-left, bottom-right
    double x;
    double y;
    double falloff;
};

// The corners in the order their images are blended: bottom-left, bottom-right, top-right,
// top-left, so the top-left highlight, which fades fastest, lies on top.
inline constexpr XYPadCorner kXYPadBlendOrder[4] = {
    {2, 0.0, 1.0, 3.0},
    {3, 1.0, 1.0, 3.0},
    {1, 1.0, 0.0, 4.0},
    {0, 0.0, 0.0, 5.0},
};

// The opacity (0..255) of a corner's image with the pointer at (x, y).
uint8_t cornerOpacity(const XYPadCorner& corner, double x, double y);

// One pointer coordinate as a pad output: (position - low) / (high - low), clamped to [0, 1].
float padFraction(int position, int low, int high);

class XYPadControl : public CControl {
public:
    // background fixes the look when idle; the corner images are top-left, top-right,
    // bottom-left and bottom-right. The pad holds one reference on each image until it is
    // destroyed. frame is the open frame the off-screen surface is made for.
    XYPadControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                 CBitmap* topLeft, CBitmap* topRight, CBitmap* bottomLeft, CBitmap* bottomRight,
                 CFrame* frame);
    ~XYPadControl() override;

    void draw(CDrawContext* context) override;
    // A left or right press takes the gesture, which lasts until both buttons are up; see the
    // class comment. The listener hears of the outputs at the press, whenever they change, and
    // once more, all 0, at the release.
    bool onMouseDown(CDrawContext* context, CPoint where, long buttons) override;
    bool onMouseMoved(CDrawContext* context, CPoint where, long buttons) override;

    // The outputs the listener reads in valueChanged. All 0 when idle.
    float xValue = 0.0f;     // 0 at the left edge, 1 at the right edge
    float yValue = 0.0f;     // 0 at the top edge, 1 at the bottom edge
    float pressValue = 0.0f; // 1 while the left or the right button is held
    float rightValue = 0.0f; // 1 while the right button is held

private:
    void composePressedLook();

    // Needed only for the pressed look; a pad whose surface could not be made draws the idle
    // look while pressed.
    std::unique_ptr<COffscreenContext> pOffscreen;
    CBitmap* pPadBitmap;
    CBitmap* pCornerBitmaps[4];
};

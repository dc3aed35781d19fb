// SPDX-License-Identifier: MIT
// Sliders: a background bitmap and a handle bitmap whose leading edge (top or left, frame
// coordinates) moves between minPos and maxPos with the value (0..1). The handle is centred
// across the slider, so a handle as wide (or high) as the slider fills it and a narrower one sits
// in the middle.
#pragma once

#include "platform/gui/CControl.h"

// Slider and text styles.
enum CControlStyle : long {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kShadowText = 1 << 2,
    kLeft = 1 << 3,   // horizontal: value 0 at the left
    kRight = 1 << 4,  // horizontal: value 0 at the right
    kTop = 1 << 5,    // vertical: value 0 at the top
    kBottom = 1 << 6, // vertical: value 0 at the bottom
};

class CSlider : public CControl {
public:
    CSlider(const CRect& size, CControlListener* listener, long tag, int minPos, int maxPos,
            CBitmap* handle, CBitmap* background, const CPoint& offset, long style);
    ~CSlider() override;

    void draw(CDrawContext* context) override;
    // A left press on the handle drags it from where it was taken; a press beside it first
    // brings the handle's middle under the pointer. The drag lasts until the left button is up.
    bool onMouseDown(CDrawContext* context, CPoint where, long buttons) override;
    bool onMouseMoved(CDrawContext* context, CPoint where, long buttons) override;

    // A two-state slider is a switch: a drag sets only 0 or 1, whichever is nearer to where the
    // handle would be, and the handle shows the state.
    void setTwoState(bool state) { twoState = state; }
    bool isTwoState() const { return twoState; }

    // The handle's rectangle for the current value (frame coordinates).
    CRect handleRect() const;
    int getMinPos() const { return minPos; }
    int getMaxPos() const { return maxPos; }

private:
    bool vertical() const { return style & kVertical; }
    bool fromMax() const { return vertical() ? !(style & kTop) : bool(style & kRight); }
    // Sets the value for the handle's leading edge at where less the grab offset.
    void follow(CDrawContext* context, CPoint where);

    int minPos;
    int maxPos;
    CBitmap* handle;
    CPoint offset;
    long style;
    bool twoState = false;
    int grab = 0; // where the handle was taken, from its leading edge
};

class CVerticalSlider : public CSlider {
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, long tag, int minPos, int maxPos,
                    CBitmap* handle, CBitmap* background, const CPoint& offset,
                    long style = kBottom);
};

class CHorizontalSlider : public CSlider {
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, int minPos,
                      int maxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                      long style = kLeft);
};

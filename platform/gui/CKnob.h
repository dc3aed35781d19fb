// SPDX-License-Identifier: MIT
// A knob: a background bitmap with a handle bitmap drawn at the angle of the value (0..1).
// Dragging follows the frame's knob mode: kLinearMode turns it by straight moves (right or up
// raises, Shift for fine steps, Alt for the circular behaviour while held); kCircularMode puts
// the value where the pointer points around the knob's centre, kRelativCircularMode turns it by
// the angle the pointer moves from where it was pressed.
#pragma once

#include "platform/gui/CControl.h"

class CKnob : public CControl {
public:
    CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
          CBitmap* handle, const CPoint& offset);
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    // A left press takes the gesture; the knob follows the pointer until the left button is up.
    bool onMouseDown(CDrawContext* context, CPoint where, long buttons) override;
    bool onMouseMoved(CDrawContext* context, CPoint where, long buttons) override;

    // Where the handle's centre is drawn for the current value (frame coordinates).
    CPoint handleCentre() const;

private:
    // Sets the value the pointer at where gives, telling the listener when it changed.
    void follow(CDrawContext* context, CPoint where, long buttons);

    CBitmap* handle;
    CPoint offset;
    // The gesture: the knob mode and where and at which value it began.
    int mode = 0;
    CPoint start;
    float startValue = 0.0f;
    float startAngleValue = 0.0f;
};

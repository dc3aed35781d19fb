// SPDX-License-Identifier: MIT
#include "platform/gui/CKnob.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/ControlGeometry.h"
#include "platform/gui/GuiEditor.h"

#include <algorithm>

CKnob::CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
             CBitmap* handle, const CPoint& offset)
    : CControl(size, listener, tag, background), handle(handle), offset(offset) {
    if (handle)
        handle->remember();
}

CKnob::~CKnob() {
    if (handle)
        handle->forget();
}

CPoint CKnob::handleCentre() const {
    return knobHandleCentre(size, getValue(), handle ? handle->getWidth() : 0,
                            handle ? handle->getHeight() : 0);
}

void CKnob::draw(CDrawContext* context) {
    if (background)
        background->draw(context, size, offset);
    if (handle) {
        const CPoint c = handleCentre();
        const int left = c.h - handle->getWidth() / 2;
        const int top = c.v - handle->getHeight() / 2;
        // The handle stays inside the knob's rectangle.
        const CRect saved = context->getClipRect();
        context->setClipRect(saved.intersection(size));
        handle->draw(context,
                     CRect(left, top, left + handle->getWidth(), top + handle->getHeight()));
        context->setClipRect(saved);
    }
}

bool CKnob::onMouseDown(CDrawContext* context, CPoint where, long buttons) {
    if (!(buttons & kLButton))
        return false;
    mode = frame ? frame->getKnobMode() : kCircularMode;
    start = where;
    startValue = getValue();
    startAngleValue = knobValueAtAngle(size, start);
    beginEdit();
    follow(context, where, buttons);
    return true;
}

bool CKnob::onMouseMoved(CDrawContext* context, CPoint where, long buttons) {
    if (!(buttons & kLButton)) {
        endEdit();
        return false;
    }
    follow(context, where, buttons);
    return true;
}

void CKnob::follow(CDrawContext* context, CPoint where, long buttons) {
    const bool linear = (mode == kLinearMode) != bool(buttons & kAlt);
    float next = knobValueAtAngle(size, where);
    if (linear)
        next = knobLinearValue(startValue, start, where, buttons & kShift);
    else if (mode == kRelativCircularMode) // turns by the angle moved, without a jump
        next = std::clamp(startValue + next - startAngleValue, 0.0f, 1.0f);
    if (next != getValue()) {
        setValue(next);
        notifyListener(context);
    }
}

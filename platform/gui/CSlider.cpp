// SPDX-License-Identifier: MIT
#include "platform/gui/CSlider.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/ControlGeometry.h"

CSlider::CSlider(const CRect& size, CControlListener* listener, long tag, int minPos, int maxPos,
                 CBitmap* handle, CBitmap* background, const CPoint& offset, long style)
    : CControl(size, listener, tag, background), minPos(minPos), maxPos(maxPos), handle(handle),
      offset(offset), style(style) {
    if (handle)
        handle->remember();
}

CSlider::~CSlider() {
    if (handle)
        handle->forget();
}

CRect CSlider::handleRect() const {
    const int w = handle ? handle->getWidth() : 0;
    const int h = handle ? handle->getHeight() : 0;
    const int edge = sliderHandlePosition(getValue(), minPos, maxPos, fromMax());
    if (vertical()) {
        const int left = size.left + (size.width() - w) / 2;
        return CRect(left, edge, left + w, edge + h);
    }
    const int top = size.top + (size.height() - h) / 2;
    return CRect(edge, top, edge + w, top + h);
}

void CSlider::draw(CDrawContext* context) {
    if (background)
        background->draw(context, size, offset);
    if (handle)
        handle->draw(context, handleRect());
}

bool CSlider::onMouseDown(CDrawContext* context, CPoint where, long buttons) {
    if (!(buttons & kLButton))
        return false;
    const CRect taken = handleRect();
    const int length = vertical() ? taken.height() : taken.width();
    const int along = vertical() ? where.v : where.h;
    const int leading = vertical() ? taken.top : taken.left;
    grab = taken.pointInside(where) ? along - leading : length / 2;
    beginEdit();
    follow(context, where);
    return true;
}

bool CSlider::onMouseMoved(CDrawContext* context, CPoint where, long buttons) {
    if (!(buttons & kLButton)) {
        endEdit();
        return false;
    }
    follow(context, where);
    return true;
}

void CSlider::follow(CDrawContext* context, CPoint where) {
    const int edge = (vertical() ? where.v : where.h) - grab;
    float next = sliderValueAt(edge, minPos, maxPos, fromMax());
    if (twoState)
        next = next < 0.5f ? 0.0f : 1.0f;
    if (next != getValue()) {
        setValue(next);
        notifyListener(context);
    }
}

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, long tag,
                                 int minPos, int maxPos, CBitmap* handle, CBitmap* background,
                                 const CPoint& offset, long style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset,
              (style & ~kHorizontal) | kVertical) {}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, long tag,
                                     int minPos, int maxPos, CBitmap* handle, CBitmap* background,
                                     const CPoint& offset, long style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset,
              (style & ~kVertical) | kHorizontal) {}

// SPDX-License-Identifier: MIT
#include "platform/gui/CView.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"

CView::CView(const CRect& size) : size(size) {}

CView::~CView() {
    if (background)
        background->forget();
}

void CView::draw(CDrawContext* context) {
    if (background)
        background->draw(context, size, CPoint(0, 0));
}

void CView::mouse(CDrawContext* context, CPoint& where, long buttons) {
    if (!onMouseDown(context, where, buttons))
        return;
    for (;;) {
        const long held = context->getMouseButtons();
        context->getMouseLocation(where);
        if (!onMouseMoved(context, where, held))
            return;
        doIdleStuff();
    }
}

bool CView::onMouseDown(CDrawContext*, CPoint, long) {
    return false;
}

bool CView::onMouseMoved(CDrawContext*, CPoint, long) {
    return false;
}

void CView::setDirty(bool state) {
    dirty.store(state, std::memory_order_relaxed);
}

bool CView::isDirty() const {
    return dirty.load(std::memory_order_relaxed);
}

bool CView::takeDirty() {
    return dirty.exchange(false, std::memory_order_relaxed);
}

bool CView::hitTest(const CPoint& where) const {
    return size.pointInside(where);
}

void CView::setViewSize(const CRect& newSize) {
    size = newSize;
    setDirty(true);
}

void CView::setBackground(CBitmap* bitmap) {
    if (bitmap)
        bitmap->remember();
    if (background)
        background->forget();
    background = bitmap;
    setDirty(true);
}

void CView::doIdleStuff() {
    if (frame)
        frame->doIdleStuff();
}

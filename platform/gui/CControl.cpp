// SPDX-License-Identifier: MIT
#include "platform/gui/CControl.h"

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
    if (background)
        setBackground(background);
}

void CControl::setValue(float newValue) {
    if (value.exchange(newValue, std::memory_order_relaxed) != newValue)
        setDirty(true);
}

void CControl::update(CDrawContext* context) {
    if (takeDirty())
        draw(context);
}

void CControl::notifyListener(CDrawContext* context) {
    if (listener)
        listener->valueChanged(context, this);
}

void CControl::beginEdit() {
    if (listener)
        listener->controlBeginEdit(this);
}

void CControl::endEdit() {
    if (listener)
        listener->controlEndEdit(this);
}

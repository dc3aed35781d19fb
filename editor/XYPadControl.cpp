// SPDX-License-Identifier: MIT
#include "editor/XYPadControl.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

#include <cmath>
#include <new>

uint8_t cornerOpacity(const XYPadCorner& corner, double x, double y) {
    const double distance = std::hypot(x - corner.x, y - corner.y);
    return uint8_t(255.0 / (corner.falloff * distance + 1.0));
}

float padFraction(int position, int low, int high) {
    const double fraction = double(position - low) / double(high - low);
    if (fraction >= 1.0)
        return 1.0f;
    // A pad of zero size gives 0 / 0 here: it reports 0 rather than a value that is no number.
    return fraction > 0.0 ? float(fraction) : 0.0f;
}

XYPadControl::XYPadControl(const CRect& size, CControlListener* listener, long tag,
                           CBitmap* background, CBitmap* topLeft, CBitmap* topRight,
                           CBitmap* bottomLeft, CBitmap* bottomRight, CFrame* frame)
    : CControl(size, listener, tag),
      pPadBitmap(background), pCornerBitmaps{topLeft, topRight, bottomLeft, bottomRight} {
    try {
        pOffscreen =
            std::make_unique<COffscreenContext>(frame, size.width(), size.height(), kBlackCColor);
    } catch (const std::bad_alloc&) {
        pOffscreen.reset();
    }
    if (pPadBitmap)
        pPadBitmap->remember();
    for (CBitmap* corner : pCornerBitmaps)
        if (corner)
            corner->remember();
}

XYPadControl::~XYPadControl() {
    pOffscreen.reset();
    if (pPadBitmap)
        pPadBitmap->forget();
    for (CBitmap* corner : pCornerBitmaps)
        if (corner)
            corner->forget();
}

void XYPadControl::draw(CDrawContext* context) {
    if (!(pressValue > 0.0f) || !pOffscreen) {
        if (pPadBitmap)
            pPadBitmap->draw(context, size, CPoint(0, 0));
        return;
    }
    composePressedLook();
    pOffscreen->copyFrom(context, size, CPoint(0, 0));
}

void XYPadControl::composePressedLook() {
    const CRect local(0, 0, size.width(), size.height());
    if (pPadBitmap)
        pPadBitmap->draw(pOffscreen.get(), local, CPoint(0, 0));
    // A corner image smaller than the pad blends only the part it covers, from its top-left.
    for (const XYPadCorner& corner : kXYPadBlendOrder)
        if (CBitmap* image = pCornerBitmaps[corner.image])
            image->drawAlphaBlend(pOffscreen.get(), local, CPoint(0, 0),
                                  cornerOpacity(corner, xValue, yValue));
}

bool XYPadControl::onMouseDown(CDrawContext* context, CPoint where, long buttons) {
    if (!(buttons & (kLButton | kRButton)))
        return false;
    beginEdit();
    return onMouseMoved(context, where, buttons);
}

bool XYPadControl::onMouseMoved(CDrawContext* context, CPoint where, long buttons) {
    const bool held = buttons & (kLButton | kRButton);
    const float x = held ? padFraction(where.h, size.left, size.right) : 0.0f;
    const float y = held ? padFraction(where.v, size.top, size.bottom) : 0.0f;
    const float press = held ? 1.0f : 0.0f;
    const float right = (buttons & kRButton) ? 1.0f : 0.0f;
    // The release always changes pressValue, so it is always told.
    const bool changed = x != xValue || y != yValue || press != pressValue || right != rightValue;
    xValue = x;
    yValue = y;
    pressValue = press;
    rightValue = right;
    if (changed) {
        notifyListener(context);
        setDirty(true);
    }
    if (!held)
        endEdit();
    return held;
}

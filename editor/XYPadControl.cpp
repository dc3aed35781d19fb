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

void XYPadControl::mouse(CDrawContext* context, CPoint& where) {
    if (!(context->getMouseButtons() & (kLButton | kRButton)))
        return;
    for (;;) {
        const long buttons = context->getMouseButtons();
        context->getMouseLocation(where);
        rightValue = (buttons & kRButton) ? 1.0f : 0.0f;
        if (!(buttons & (kLButton | kRButton)))
            break;
        pressValue = 1.0f;
        xValue = padFraction(where.h, size.left, size.right);
        yValue = padFraction(where.v, size.top, size.bottom);
        notifyListener(context);
        setDirty(true);
        doIdleStuff();
    }
    xValue = 0.0f;
    yValue = 0.0f;
    pressValue = 0.0f;
    notifyListener(context);
    setDirty(true);
}

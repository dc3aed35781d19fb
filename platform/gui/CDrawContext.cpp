// SPDX-License-Identifier: MIT
#include "platform/gui/CDrawContext.h"

#include "platform/gui/CFrame.h"

FontSpec fontSpec(CFont font) {
    switch (font) {
    case kSystemFont:
        return {"Arial", 12, true};
    case kNormalFontVeryBig:
        return {"Arial", 18, false};
    case kNormalFontBig:
        return {"Arial", 14, false};
    case kNormalFontSmall:
        return {"Arial", 11, false};
    case kNormalFontVerySmall:
        return {"Arial", 9, false};
    case kSymbolFont:
        return {"Symbol", 12, false};
    case kNormalFont:
        break;
    }
    return {"Arial", 12, false};
}

CDrawContext::CDrawContext(Surface* target, CPoint origin, FrameWindow* window)
    : target(target), origin(origin), window(window) {
    resetClipRect();
}

long CDrawContext::getMouseButtons() {
    return window ? window->mouseButtons() : 0;
}

void CDrawContext::getMouseLocation(CPoint& where) {
    where = window ? window->mouseLocation() : CPoint();
}

CRect CDrawContext::toSurface(const CRect& r) const {
    CRect s = r;
    return s.offset(-origin.h, -origin.v);
}

void CDrawContext::setClipRect(const CRect& newClip) {
    clip = target ? toSurface(newClip).intersection(target->bounds()) : CRect();
}

CRect CDrawContext::getClipRect() const {
    CRect r = clip;
    return r.offset(origin.h, origin.v);
}

void CDrawContext::resetClipRect() {
    clip = target ? target->bounds() : CRect();
}

void CDrawContext::fillRect(const CRect& rect, CColor color) {
    if (target)
        target->fill(toSurface(rect), color, clip);
}

void CDrawContext::frameRect(const CRect& rect, CColor color) {
    if (!target || rect.isEmpty())
        return;
    const CRect r = toSurface(rect);
    target->fill(CRect(r.left, r.top, r.right, r.top + 1), color, clip);
    target->fill(CRect(r.left, r.bottom - 1, r.right, r.bottom), color, clip);
    target->fill(CRect(r.left, r.top, r.left + 1, r.bottom), color, clip);
    target->fill(CRect(r.right - 1, r.top, r.right, r.bottom), color, clip);
}

void CDrawContext::drawString(const char* text, const CRect& box, const FontSpec& font,
                              CColor color, CHoriTxtAlign align) {
    if (!target || !window || !text || !*text)
        return;
    const CRect area = toSurface(box);
    const CRect textClip = area.intersection(clip);
    if (textClip.isEmpty())
        return;
    window->textPainter().drawText(*target, textClip, area, text, font, color, align);
    target->markDamaged(textClip);
}

void CDrawContext::copySurface(const Surface& source, const CRect& dest, CPoint srcOffset) {
    if (target)
        target->copyFrom(source, toSurface(dest), srcOffset, clip);
}

void CDrawContext::blendSurface(const Surface& source, const CRect& dest, CPoint srcOffset,
                                uint8_t opacity) {
    if (target)
        target->blendFrom(source, toSurface(dest), srcOffset, opacity, clip);
}

COffscreenContext::COffscreenContext(CFrame* frame, int width, int height, CColor background)
    : CDrawContext(nullptr, CPoint(), frame ? frame->getWindow() : nullptr),
      picture(width, height, background) {
    target = &picture;
    resetClipRect();
}

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& rect, CPoint srcOffset) {
    if (dest)
        dest->copySurface(picture, rect, srcOffset);
}

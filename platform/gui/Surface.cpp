// SPDX-License-Identifier: MIT
#include "platform/gui/Surface.h"

Surface::Surface(int width, int height, CColor fill)
    : w(width > 0 && height > 0 ? width : 0), h(width > 0 && height > 0 ? height : 0),
      pixels(std::size_t(w) * std::size_t(h), packPixel(fill)) {}

void Surface::fill(const CRect& area, CColor color, const CRect& clip) {
    const CRect r = area.intersection(clip).intersection(bounds());
    const uint32_t p = packPixel(color);
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(row(y) + r.left, row(y) + r.right, p);
    markDamaged(r);
}

CRect Surface::writableArea(const Surface& source, const CRect& dest, CPoint srcOffset,
                            const CRect& clip) const {
    // Where the whole source would land if dest were unbounded.
    const CRect sourceInDest(dest.left - srcOffset.h, dest.top - srcOffset.v,
                             dest.left - srcOffset.h + source.width(),
                             dest.top - srcOffset.v + source.height());
    return dest.intersection(clip).intersection(bounds()).intersection(sourceInDest);
}

void Surface::copyFrom(const Surface& source, const CRect& dest, CPoint srcOffset,
                       const CRect& clip) {
    const CRect r = writableArea(source, dest, srcOffset, clip);
    const int dx = srcOffset.h - dest.left;
    const int dy = srcOffset.v - dest.top;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* from = source.row(y + dy) + (r.left + dx);
        std::copy(from, from + r.width(), row(y) + r.left);
    }
    markDamaged(r);
}

void Surface::blendFrom(const Surface& source, const CRect& dest, CPoint srcOffset, uint8_t opacity,
                        const CRect& clip) {
    const CRect r = writableArea(source, dest, srcOffset, clip);
    const int dx = srcOffset.h - dest.left;
    const int dy = srcOffset.v - dest.top;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* from = source.row(y + dy) + (r.left + dx);
        uint32_t* to = row(y) + r.left;
        for (int x = 0; x < r.width(); ++x)
            to[x] = blendPixel(from[x], to[x], opacity);
    }
    markDamaged(r);
}

CRect Surface::takeDamage() {
    const CRect area = damaged;
    damaged = CRect();
    return area;
}

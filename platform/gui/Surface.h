// SPDX-License-Identifier: MIT
// The toolkit's own 32-bit picture: every view, bitmap and off-screen context composes its
// pixels here, with the same arithmetic on every platform, and a backend only copies the
// finished picture to the screen.
//
// A pixel is 0xAARRGGBB in a uint32_t, so in memory it reads B, G, R, A on little-endian
// machines: the layout of cairo's RGB24 images and of 32-bit top-down Windows DIBs. Surfaces are
// opaque: every write leaves alpha at 255.
#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <vector>

constexpr uint32_t packPixel(CColor c) {
    return 0xff000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue);
}

constexpr CColor unpackPixel(uint32_t p) {
    return CColor{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255};
}

// Source-over blend of one 8-bit channel with a constant opacity a (0..255):
// dst' = (src * a + dst * (255 - a)) / 255, rounded to nearest (ties up) by adding 127 before the
// integer division. Opacity 0 leaves dst, 255 gives src exactly.
constexpr uint8_t blendChannel(uint8_t src, uint8_t dst, uint8_t a) {
    return uint8_t((unsigned(src) * a + unsigned(dst) * (255u - a) + 127u) / 255u);
}

constexpr uint32_t blendPixel(uint32_t src, uint32_t dst, uint8_t a) {
    return 0xff000000u | uint32_t(blendChannel(uint8_t(src >> 16), uint8_t(dst >> 16), a)) << 16 |
           uint32_t(blendChannel(uint8_t(src >> 8), uint8_t(dst >> 8), a)) << 8 |
           uint32_t(blendChannel(uint8_t(src), uint8_t(dst), a));
}

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, CColor fill = kBlackCColor);

    int width() const { return w; }
    int height() const { return h; }
    bool isEmpty() const { return w == 0 || h == 0; }
    CRect bounds() const { return CRect(0, 0, w, h); }

    uint32_t* data() { return pixels.data(); }
    const uint32_t* data() const { return pixels.data(); }
    uint32_t* row(int y) { return pixels.data() + std::size_t(y) * std::size_t(w); }
    const uint32_t* row(int y) const { return pixels.data() + std::size_t(y) * std::size_t(w); }
    uint32_t pixel(int x, int y) const { return row(y)[x]; }
    CColor colorAt(int x, int y) const { return unpackPixel(pixel(x, y)); }

    // The operations below clip to clip and to the surface; pixels whose source lies outside
    // the source surface are left alone. Every write is recorded in the damaged area.
    void fill(const CRect& area, CColor color, const CRect& clip);
    // Opaque copy: the pixel at dest (x, y) takes source (srcOffset + (x, y) - dest top-left).
    void copyFrom(const Surface& source, const CRect& dest, CPoint srcOffset, const CRect& clip);
    // Constant-opacity source-over blend with the same mapping as copyFrom.
    void blendFrom(const Surface& source, const CRect& dest, CPoint srcOffset, uint8_t opacity,
                   const CRect& clip);

    // The area written since the last call, for the backend's copy to the screen.
    void markDamaged(const CRect& area) { damaged = damaged.united(area.intersection(bounds())); }
    CRect takeDamage();

private:
    // The part of dest that can be written: inside clip, the surface and the source.
    CRect writableArea(const Surface& source, const CRect& dest, CPoint srcOffset,
                       const CRect& clip) const;

    int w = 0;
    int h = 0;
    std::vector<uint32_t> pixels;
    CRect damaged;
};

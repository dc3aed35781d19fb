// SPDX-License-Identifier: MIT
// A picture loaded from a Windows BMP file, reference counted: created with one reference,
// remember takes another, forget drops one and deletes the bitmap at zero.
// A file that fails to load gives an empty 0 x 0 bitmap, which draws nothing.
#pragma once

#include "platform/gui/Surface.h"

class CDrawContext;

class CBitmap {
public:
    explicit CBitmap(const char* path);
    explicit CBitmap(Surface pixels);

    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    void remember() { ++references; }
    void forget();
    int getNbReference() const { return references; }

    int getWidth() const { return pixels.width(); }
    int getHeight() const { return pixels.height(); }
    const Surface& getPixels() const { return pixels; }

    // Copies the bitmap opaquely into rect (frame coordinates), starting at offset inside the
    // bitmap; only the part of rect the bitmap covers is drawn.
    void draw(CDrawContext* context, const CRect& rect, CPoint offset = CPoint());
    // The same mapping, blended source-over with one constant opacity (0 transparent, 255 opaque).
    void drawAlphaBlend(CDrawContext* context, const CRect& rect, CPoint offset, uint8_t opacity);

private:
    ~CBitmap() = default;

    Surface pixels;
    int references = 1;
};

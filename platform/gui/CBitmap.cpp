// SPDX-License-Identifier: MIT
#include "platform/gui/CBitmap.h"

#include "platform/gui/BmpDecoder.h"
#include "platform/gui/CDrawContext.h"

#include <utility>

CBitmap::CBitmap(const char* path) : pixels(loadBmpFile(path)) {}

CBitmap::CBitmap(Surface pixels) : pixels(std::move(pixels)) {}

void CBitmap::forget() {
    if (--references == 0)
        delete this;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, CPoint offset) {
    if (context && !pixels.isEmpty())
        context->copySurface(pixels, rect, offset);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, CPoint offset,
                             uint8_t opacity) {
    if (context && !pixels.isEmpty())
        context->blendSurface(pixels, rect, offset, opacity);
}

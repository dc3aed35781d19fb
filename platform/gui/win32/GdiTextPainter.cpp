// SPDX-License-Identifier: MIT
// Text through GDI: the area is copied into a DIB section, GDI draws the line, and the result is
// copied back opaque (GDI leaves the alpha byte at 0).
#include "platform/gui/FrameWindow.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>

namespace {

class GdiTextPainter : public TextPainter {
public:
    void drawText(Surface& target, const CRect& clip, const CRect& box, const char* text,
                  const FontSpec& font, CColor color, CHoriTxtAlign align) override {
        const CRect area = clip.intersection(target.bounds());
        if (area.isEmpty() || !text || !*text)
            return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = area.width();
        info.bmiHeader.biHeight = -area.height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HDC dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        HBITMAP dib = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        if (!dib || !bits) {
            if (dc)
                DeleteDC(dc);
            return;
        }
        auto* pixels = static_cast<uint32_t*>(bits);
        for (int y = 0; y < area.height(); ++y)
            std::copy_n(target.row(area.top + y) + area.left, area.width(),
                        pixels + std::size_t(y) * std::size_t(area.width()));
        HGDIOBJ oldBitmap = SelectObject(dc, dib);
        HFONT face =
            CreateFontA(-font.height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, font.face);
        HGDIOBJ oldFont = face ? SelectObject(dc, face) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(color.red, color.green, color.blue));
        RECT r{box.left - area.left, box.top - area.top, box.right - area.left,
               box.bottom - area.top};
        const UINT horizontal =
            align == kCenterText ? DT_CENTER : (align == kRightText ? DT_RIGHT : DT_LEFT);
        DrawTextA(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | horizontal);
        GdiFlush();
        for (int y = 0; y < area.height(); ++y) {
            const uint32_t* from = pixels + std::size_t(y) * std::size_t(area.width());
            uint32_t* to = target.row(area.top + y) + area.left;
            for (int x = 0; x < area.width(); ++x)
                to[x] = from[x] | 0xff000000u;
        }
        if (oldFont)
            SelectObject(dc, oldFont);
        if (face)
            DeleteObject(face);
        SelectObject(dc, oldBitmap);
        DeleteObject(dib);
        DeleteDC(dc);
    }
};

} // namespace

TextPainter& platformTextPainter() {
    static GdiTextPainter painter;
    return painter;
}

// SPDX-License-Identifier: MIT
// Text through cairo's font engine (fontconfig picks the face: "Arial" falls back to a sans
// font when it is not installed), drawn straight into the toolkit's surface.
#include "platform/gui/FrameWindow.h"

#include <cairo.h>

#include <cmath>

namespace {

class CairoTextPainter : public TextPainter {
public:
    void drawText(Surface& target, const CRect& clip, const CRect& box, const char* text,
                  const FontSpec& font, CColor color, CHoriTxtAlign align) override {
        const CRect area = clip.intersection(target.bounds());
        if (area.isEmpty() || !text || !*text)
            return;
        cairo_surface_t* image = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(target.data()), CAIRO_FORMAT_RGB24, target.width(),
            target.height(), target.width() * 4);
        cairo_t* cr = cairo_create(image);
        cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
        cairo_clip(cr);
        cairo_select_font_face(cr, font.face, CAIRO_FONT_SLANT_NORMAL,
                               font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, font.height);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text, &extents);
        cairo_font_extents_t metrics;
        cairo_font_extents(cr, &metrics);
        double x = box.left - extents.x_bearing;
        if (align == kCenterText)
            x = box.left + (box.width() - extents.width) / 2.0 - extents.x_bearing;
        else if (align == kRightText)
            x = box.right - extents.width - extents.x_bearing;
        const double baseline = box.top + (box.height() + metrics.ascent - metrics.descent) / 2.0;
        cairo_set_source_rgb(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
        cairo_move_to(cr, std::floor(x + 0.5), std::floor(baseline + 0.5));
        cairo_show_text(cr, text);
        cairo_destroy(cr);
        cairo_surface_flush(image);
        cairo_surface_destroy(image);
        // cairo leaves the unused byte of RGB24 undefined; the toolkit's surfaces are opaque.
        for (int y = area.top; y < area.bottom; ++y) {
            uint32_t* row = target.row(y);
            for (int px = area.left; px < area.right; ++px)
                row[px] |= 0xff000000u;
        }
    }
};

} // namespace

TextPainter& platformTextPainter() {
    static CairoTextPainter painter;
    return painter;
}

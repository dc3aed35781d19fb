// SPDX-License-Identifier: MIT
#include "skins/SkinCanvas.h"

#include "skins/BmpWriter.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace skins {

Picture::Picture(int width, int height)
    : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
      cr(cairo_create(surface)) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

Picture::~Picture() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

bool Picture::saveBmp(const std::string& path) const {
    cairo_surface_flush(surface);
    const auto* data =
        reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
    const std::vector<std::uint8_t> bytes = skins::encodeBmp24(
        data, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
        cairo_image_surface_get_stride(surface) / 4);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

void setColour(cairo_t* cr, Colour c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void fill(cairo_t* cr, Colour c) {
    setColour(cr, c);
    cairo_paint(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void verticalGradient(cairo_t* cr, double y0, double y1, Colour top, Colour bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// Splits UTF-8 text into its characters, so tracking never cuts a multi-byte sequence.
namespace {

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xc0) == 0x80)
            ++length;
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

double textWidth(cairo_t* cr, const std::vector<std::string>& chars, double tracking) {
    double width = 0;
    for (const std::string& c : chars) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, c.c_str(), &extents);
        width += extents.x_advance + tracking;
    }
    return chars.empty() ? 0 : width - tracking;
}

} // namespace

void drawText(cairo_t* cr, const std::string& text, double x, double baseline,
              const TextStyle& style, Align align) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, style.size);
    const std::vector<std::string> chars = characters(text);
    const double width = textWidth(cr, chars, style.tracking);
    double pen = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
    setColour(cr, style.colour);
    for (const std::string& c : chars) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, c.c_str(), &extents);
        cairo_move_to(cr, pen, baseline);
        cairo_show_text(cr, c.c_str());
        pen += extents.x_advance + style.tracking;
    }
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace skins

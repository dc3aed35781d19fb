// SPDX-License-Identifier: MIT
// kestra_doc_pictures: the labelled pictures of the user manual and the skin guide, drawn at
// build time around what the real editor and skin show.
//
//   kestra_doc_pictures editor SNAPSHOT.png LAYOUT.txt OUT.png
//       the editor's picture with each control of the layout named and numbered
//   kestra_doc_pictures bitmaps SKIN_FOLDER OUT.png
//       the skin's 18 bitmaps, each with its file name, size and role
#include "host/AtomicOutputFile.h"
#include "host/PngFile.h"
#include "host/RenderError.h"
#include "host/SkinBitmaps.h"
#include "platform/gui/BmpDecoder.h"

#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Picture = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

constexpr double kFontSize = 13.0;

struct LayoutControl {
    int index;
    std::string name;
    std::string type;
    int x;
    int y;
    std::string description;
};

// The size each control type takes in the Default skin (from the bitmap that sizes it).
bool controlSize(const std::string& type, int& width, int& height) {
    if (type == "Knob")
        width = height = 48;
    else if (type == "Menu")
        width = 74, height = 20;
    else if (type == "SliderH")
        width = 44, height = 18;
    else if (type == "XYPad")
        width = height = 196;
    else
        return false;
    return true;
}

std::vector<LayoutControl> readLayout(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw RenderError("cannot read the layout " + path);
    std::vector<LayoutControl> controls;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        LayoutControl control;
        int page = 0;
        if (!(fields >> control.index >> control.name >> control.type >> page >> control.x >>
              control.y))
            continue;
        std::getline(fields, control.description, '$');
        control.description.erase(0, control.description.find_first_not_of(' '));
        int width = 0;
        int height = 0;
        if (page == 0 && controlSize(control.type, width, height))
            controls.push_back(control);
    }
    return controls;
}

Context contextFor(cairo_surface_t* surface) {
    Context cr(cairo_create(surface), &cairo_destroy);
    cairo_select_font_face(cr.get(), "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr.get(), kFontSize);
    return cr;
}

void text(cairo_t* cr, double x, double y, const std::string& words, bool bold = false) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, words.c_str());
}

void badge(cairo_t* cr, double x, double y, int number) {
    cairo_set_source_rgb(cr, 0.95, 0.55, 0.1);
    cairo_arc(cr, x, y, 10, 0, 6.2832);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    const std::string label = std::to_string(number);
    cairo_text_extents_t extents;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_text_extents(cr, label.c_str(), &extents);
    cairo_move_to(cr, x - extents.width / 2 - extents.x_bearing, y + extents.height / 2);
    cairo_show_text(cr, label.c_str());
}

void writePicture(cairo_surface_t* picture, const std::string& path) {
    AtomicOutputFile file(path);
    writePngFile(picture, file);
    file.commit();
}

// The editor at twice its size on the left, a numbered legend on the right.
void drawEditor(const std::string& snapshot, const std::string& layout, const std::string& out) {
    const Picture editor(cairo_image_surface_create_from_png(snapshot.c_str()),
                         &cairo_surface_destroy);
    if (cairo_surface_status(editor.get()) != CAIRO_STATUS_SUCCESS)
        throw RenderError("cannot read the editor picture " + snapshot);
    const int width = cairo_image_surface_get_width(editor.get());
    const int height = cairo_image_surface_get_height(editor.get());
    const auto controls = readLayout(layout);
    constexpr double kScale = 2.0;
    constexpr int kLegendWidth = 520;
    const Picture canvas(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                                    static_cast<int>(width * kScale) + kLegendWidth,
                                                    static_cast<int>(height * kScale)),
                         &cairo_surface_destroy);
    const Context cr = contextFor(canvas.get());
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_save(cr.get());
    cairo_scale(cr.get(), kScale, kScale);
    cairo_set_source_surface(cr.get(), editor.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_NEAREST);
    cairo_paint(cr.get());
    cairo_restore(cr.get());

    double legendY = 36;
    const double legendX = width * kScale + 20;
    cairo_set_source_rgb(cr.get(), 0.1, 0.1, 0.1);
    text(cr.get(), legendX, legendY - 12, "Controls (layout record: parameter, name)", true);
    int number = 1;
    for (const LayoutControl& control : controls) {
        int w = 0;
        int h = 0;
        controlSize(control.type, w, h);
        const double cx = (control.x + (control.type == "XYPad" ? 20 : w / 2.0)) * kScale;
        const double cy = (control.y + (control.type == "XYPad" ? 20 : -4)) * kScale;
        badge(cr.get(), cx, cy, number);
        badge(cr.get(), legendX + 10, legendY + 14, number);
        cairo_set_source_rgb(cr.get(), 0.1, 0.1, 0.1);
        text(cr.get(), legendX + 28, legendY + 12,
             control.name + " (parameter " + std::to_string(control.index) + ", " + control.type +
                 ")",
             true);
        text(cr.get(), legendX + 28, legendY + 30, control.description);
        legendY += 52;
        ++number;
    }
    writePicture(canvas.get(), out);
}

Picture cairoPicture(const Surface& bitmap) {
    Picture picture(cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width(), bitmap.height()),
                    &cairo_surface_destroy);
    cairo_surface_flush(picture.get());
    unsigned char* data = cairo_image_surface_get_data(picture.get());
    const int stride = cairo_image_surface_get_stride(picture.get());
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const CColor c = bitmap.colorAt(x, y);
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
        }
    cairo_surface_mark_dirty(picture.get());
    return picture;
}

// Every bitmap at its own size in a grid of cells, captioned.
void drawBitmaps(const std::string& folder, const std::string& out) {
    constexpr int kColumns = 3;
    constexpr int kCellWidth = 430;
    constexpr int kPadding = 14;
    constexpr int kCaption = 40;
    std::vector<Surface> bitmaps;
    std::vector<int> rowHeights;
    for (std::size_t i = 0; i < kSkinBitmaps.size(); ++i) {
        const std::string path = folder + "/" + kSkinBitmaps[i].file;
        bitmaps.push_back(loadBmpFile(path.c_str()));
        if (bitmaps.back().width() == 0)
            throw RenderError("cannot decode " + path);
        if (i % kColumns == 0)
            rowHeights.push_back(0);
        rowHeights.back() =
            std::max(rowHeights.back(), bitmaps.back().height() + kCaption + 2 * kPadding);
    }
    int totalHeight = 0;
    for (int h : rowHeights)
        totalHeight += h;
    const Picture canvas(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kColumns * kCellWidth, totalHeight),
        &cairo_surface_destroy);
    const Context cr = contextFor(canvas.get());
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    int top = 0;
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        const int column = static_cast<int>(i % kColumns);
        if (column == 0 && i > 0)
            top += rowHeights[i / kColumns - 1];
        const double left = column * kCellWidth + kPadding;
        const Picture bitmap = cairoPicture(bitmaps[i]);
        cairo_set_source_surface(cr.get(), bitmap.get(), left, top + kPadding);
        cairo_paint(cr.get());
        cairo_set_source_rgb(cr.get(), 0.6, 0.6, 0.6);
        cairo_set_line_width(cr.get(), 1);
        cairo_rectangle(cr.get(), left - 0.5, top + kPadding - 0.5, bitmaps[i].width() + 1,
                        bitmaps[i].height() + 1);
        cairo_stroke(cr.get());
        const SkinBitmapEntry& entry = kSkinBitmaps[i];
        const double captionY = top + kPadding + bitmaps[i].height() + 18;
        cairo_set_source_rgb(cr.get(), 0.1, 0.1, 0.1);
        text(cr.get(), left, captionY,
             std::to_string(i + 1) + ". " + entry.file + "  " + std::to_string(entry.width) +
                 " x " + std::to_string(entry.height),
             true);
        text(cr.get(), left, captionY + 17, entry.role);
    }
    writePicture(canvas.get(), out);
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        if (arguments.size() == 4 && arguments[0] == "editor")
            drawEditor(arguments[1], arguments[2], arguments[3]);
        else if (arguments.size() == 3 && arguments[0] == "bitmaps")
            drawBitmaps(arguments[1], arguments[2]);
        else
            throw RenderError("usage: kestra_doc_pictures editor SNAPSHOT LAYOUT OUT | bitmaps "
                              "SKIN_FOLDER OUT");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestra_doc_pictures: %s\n", error.what());
        return 1;
    }
}

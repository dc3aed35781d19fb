// SPDX-License-Identifier: MIT
// Draws the Default skin: the 18 bitmaps of "KestraSkins/Default" and, on request, a preview of
// the composed editor.
//
//   kestra_draw_skin <param.txt> <output folder> [preview.png]
//
// The editor picture (ui1.bmp) carries a label for every control that param.txt places on page 0,
// so moving a control in the layout moves its label at the next build. Everything is drawn with
// cairo from fixed numbers: no clock, no randomness, and the fonts come from fontconfig's
// "DejaVu Sans" (Debian package fonts-dejavu-core), so two runs on machines with that package give
// byte-identical files.
//
// The controls are copied opaquely over the editor picture, so every control bitmap is painted on
// the flat panel colour that lies beneath it in ui1.bmp; the knob handle is painted on the knob's
// flat cap colour for the same reason.
#include "skins/EditorPicture.h"
#include "skins/SkinCanvas.h"
#include "skins/SkinControls.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace skins;

namespace {

void pasteSheet(cairo_t* cr, const Sheet& sheet, double x, double y, double opacity = 1.0) {
    Picture picture(sheet.w, sheet.h);
    sheet.paint(picture.context());
    cairo_surface_flush(picture.pixels());
    cairo_set_source_surface(cr, picture.pixels(), x, y);
    cairo_paint_with_alpha(cr, opacity);
}

// The editor as a host shows it: controls at their layout positions, knobs at assorted values,
// the pad pressed near its top-left corner (that corner's image blended at half opacity), the
// first switch thrown and the second menu open.
bool writePreview(const std::vector<Placement>& layout, const std::string& path) {
    Picture preview(kEditorWidth, kEditorHeight);
    cairo_t* cr = preview.context();
    drawEditor(cr, layout);
    int knobs = 0, switches = 0, menus = 0;
    for (const Placement& p : layout) {
        if (!shownByEditor(p))
            continue;
        if (p.type == "Knob") {
            const double value = 0.2 + 0.3 * knobs++;
            pasteSheet(cr, *sheetNamed("knob.bmp"), p.x, p.y);
            const double a = (kKnobStartDegrees - kKnobSweepDegrees * value) * kPi / 180.0;
            const double hx = std::round(p.x + kKnobSize / 2.0 + kKnobHandleRadius * std::cos(a));
            const double hy = std::round(p.y + kKnobSize / 2.0 - kKnobHandleRadius * std::sin(a));
            pasteSheet(cr, *sheetNamed("knobtick.bmp"), hx - kKnobTickSize / 2,
                       hy - kKnobTickSize / 2);
        } else if (p.type == "SliderH") {
            pasteSheet(cr, *sheetNamed("Slider1.bmp"), p.x, p.y);
            const bool on = switches++ == 0;
            pasteSheet(cr, *sheetNamed("Slider1Handle.bmp"),
                       on ? p.x + kSwitchWidth - kSwitchHeight - 1 : p.x, p.y);
        } else if (p.type == "Menu") {
            pasteSheet(cr, *sheetNamed(menus++ == 1 ? "Menu1.bmp" : "Menu2.bmp"), p.x, p.y);
            drawText(cr, menus == 1 ? "Beats" : "Low-pass", p.x + kMenuWidth / 2.0 + 1,
                     p.y + 14 + 1, {12.0, false, 0.0, rgb(0x7f7f7f)}, Align::Centre);
            drawText(cr, menus == 1 ? "Beats" : "Low-pass", p.x + kMenuWidth / 2.0, p.y + 14,
                     {12.0, false, 0.0, rgb(0x000000)}, Align::Centre);
        } else if (p.type == "XYPad") {
            pasteSheet(cr, *sheetNamed("XYPad1.bmp"), p.x, p.y);
            pasteSheet(cr, *sheetNamed("XYPadC1.bmp"), p.x, p.y, 0.5);
        } else if (p.type == "SliderV") {
            pasteSheet(cr, *sheetNamed("Slider2.bmp"), p.x, p.y);
            pasteSheet(cr, *sheetNamed("Slider2Handle.bmp"), p.x, p.y + kFaderHeight / 2);
        }
    }
    cairo_surface_flush(preview.pixels());
    return cairo_surface_write_to_png(preview.pixels(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool writeSkin(const std::vector<Placement>& layout, const std::string& folder) {
    bool ok = true;
    for (const Sheet& sheet : controlSheets()) {
        Picture picture(sheet.w, sheet.h);
        sheet.paint(picture.context());
        ok = picture.saveBmp(folder + "/" + sheet.file) && ok;
    }
    Picture editor(kEditorWidth, kEditorHeight);
    drawEditor(editor.context(), layout);
    return editor.saveBmp(folder + "/ui1.bmp") && ok;
}

// The files are reproducible only with the font they were drawn with; fontconfig would quietly
// substitute another family when DejaVu Sans is missing.
bool skinFontInstalled() {
    bool found = true;
    for (const char* name : {"DejaVu Sans", "DejaVu Sans:bold"}) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* family = nullptr;
        found = found && match != nullptr &&
                FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                std::strcmp(reinterpret_cast<const char*>(family), "DejaVu Sans") == 0;
        if (match != nullptr)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: kestra_draw_skin <param.txt> <output folder> [preview.png]\n");
        return 2;
    }
    if (!skinFontInstalled()) {
        std::fprintf(stderr, "kestra_draw_skin: the font DejaVu Sans is missing "
                             "(Debian package fonts-dejavu-core)\n");
        return 1;
    }
    const std::vector<Placement> layout = readLayout(argv[1]);
    if (layout.empty()) {
        std::fprintf(stderr, "kestra_draw_skin: no layout records in %s\n", argv[1]);
        return 1;
    }
    bool ok = writeSkin(layout, argv[2]);
    if (argc == 4)
        ok = writePreview(layout, argv[3]) && ok;
    if (!ok)
        std::fprintf(stderr, "kestra_draw_skin: could not write every file into %s\n", argv[2]);
    // Release cairo's and fontconfig's caches so leak checkers see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    return ok ? 0 : 1;
}

// SPDX-License-Identifier: MIT
#include "skins/SkinControls.h"

#include "skins/SkinCanvas.h"

#include <cmath>
#include <string_view>

namespace skins {
namespace {

void drawKnob(cairo_t* cr) {
    const double c = kKnobSize / 2.0;
    fill(cr, kPanel);

    // End marks for 0 and 1 in the corners below the cap.
    for (const double degrees : {kKnobStartDegrees, kKnobStartDegrees - kKnobSweepDegrees}) {
        const double a = degrees * kPi / 180.0;
        const double r = kKnobCapRadius + 4.5;
        cairo_arc(cr, c + r * std::cos(a), c - r * std::sin(a), 1.1, 0, 2 * kPi);
        setColour(cr, kLabel, 0.7);
        cairo_fill(cr);
    }

    // Cap: a dark edge, then the flat face the handle travels on.
    cairo_arc(cr, c, c, kKnobCapRadius, 0, 2 * kPi);
    setColour(cr, kPanelEdge);
    cairo_fill(cr);
    cairo_arc(cr, c, c, kKnobCapRadius - 0.6, 0, 2 * kPi);
    setColour(cr, kKnobFace);
    cairo_fill(cr);
    // Light from above: a highlight along the top of the edge, beyond the handle's reach.
    cairo_arc(cr, c, c, kKnobCapRadius - 0.9, -kPi * 0.64, -kPi * 0.36);
    setColour(cr, rgb(0xffffff), 0.22);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);

    // Boss: a soft shadow below it, a machined skirt, a slightly domed top.
    cairo_pattern_t* shadow =
        cairo_pattern_create_radial(c, c + 1, kKnobBossRadius - 1, c, c + 1, kKnobBossRadius + 1.8);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
    cairo_set_source(cr, shadow);
    cairo_arc(cr, c, c + 1, kKnobBossRadius + 1.8, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
    cairo_arc(cr, c, c, kKnobBossRadius, 0, 2 * kPi);
    verticalGradient(cr, c - kKnobBossRadius, c + kKnobBossRadius, rgb(0x737a82), rgb(0x1e2124));
    cairo_fill(cr);
    cairo_arc(cr, c, c, kKnobBossRadius - 1.3, 0, 2 * kPi);
    verticalGradient(cr, c - kKnobBossRadius, c + kKnobBossRadius, rgb(0x40464d), rgb(0x2d3136));
    cairo_fill(cr);
}

void drawKnobTick(cairo_t* cr) {
    const double c = kKnobTickSize / 2.0;
    fill(cr, kKnobFace);
    cairo_arc(cr, c, c, 3.4, 0, 2 * kPi);
    setColour(cr, kAccent, 0.22);
    cairo_fill(cr);
    cairo_arc(cr, c, c, 2.3, 0, 2 * kPi);
    setColour(cr, kAccent);
    cairo_fill(cr);
}

// The horizontal slider is a throw switch: its handle covers the lit part of the slot when off
// (left) and uncovers it when thrown to the right end, the only place it switches on.
void drawSwitchTrack(cairo_t* cr) {
    fill(cr, kPanel);
    roundedRect(cr, 0.5, 2.5, kSwitchWidth - 1, kSwitchHeight - 5, 6.5);
    setColour(cr, kSlot);
    cairo_fill_preserve(cr);
    setColour(cr, kPanelEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_move_to(cr, 6, kSwitchHeight - 2.5);
    cairo_line_to(cr, kSwitchWidth - 6, kSwitchHeight - 2.5);
    setColour(cr, kPanelLight);
    cairo_stroke(cr);
    roundedRect(cr, 4, 6, kSwitchHeight - 6, kSwitchHeight - 12, 3);
    setColour(cr, kAccent);
    cairo_fill(cr);
}

void drawHandleCap(cairo_t* cr, double w, double h, bool gripsVertical) {
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2.5);
    verticalGradient(cr, 0, h, rgb(0x646b73), rgb(0x2c3035));
    cairo_fill_preserve(cr);
    setColour(cr, kPanelEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_move_to(cr, 2, 1.5);
    cairo_line_to(cr, w - 2, 1.5);
    setColour(cr, rgb(0x8a9199), 0.8);
    cairo_stroke(cr);
    for (int i = -1; i <= 1; ++i) {
        if (gripsVertical) {
            const double x = std::floor(w / 2) + 3 * i + 0.5;
            cairo_move_to(cr, x, h / 2 - 3.5);
            cairo_line_to(cr, x, h / 2 + 3.5);
        } else {
            const double y = std::floor(h / 2) + 2 * i + 0.5;
            cairo_move_to(cr, w / 2 - 5, y);
            cairo_line_to(cr, w / 2 + 5, y);
        }
        setColour(cr, kPanelEdge, 0.85);
        cairo_stroke(cr);
    }
}

void drawSwitchHandle(cairo_t* cr) {
    fill(cr, kPanel);
    drawHandleCap(cr, kSwitchHeight, kSwitchHeight, true);
}

void drawFaderTrack(cairo_t* cr) {
    fill(cr, kPanel);
    const double c = kFaderWidth / 2.0;
    for (int i = 0; i <= 8; ++i) {
        const double y =
            std::round(kFaderHandleHeight / 2.0 + i * (kFaderHeight - kFaderHandleHeight) / 8.0) +
            0.5;
        cairo_move_to(cr, 1, y);
        cairo_line_to(cr, i % 4 == 0 ? 6 : 4.5, y);
        cairo_move_to(cr, kFaderWidth - 1, y);
        cairo_line_to(cr, kFaderWidth - (i % 4 == 0 ? 6 : 4.5), y);
        setColour(cr, kTick);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    roundedRect(cr, c - 2.5, 3.5, 5, kFaderHeight - 7, 2.5);
    setColour(cr, kSlot);
    cairo_fill_preserve(cr);
    setColour(cr, kPanelEdge);
    cairo_stroke(cr);
}

void drawFaderHandle(cairo_t* cr) {
    fill(cr, kPanel);
    drawHandleCap(cr, kFaderWidth, kFaderHandleHeight, false);
    cairo_move_to(cr, 3, kFaderHandleHeight / 2.0);
    cairo_line_to(cr, kFaderWidth - 3, kFaderHandleHeight / 2.0);
    setColour(cr, kAccent);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Option menus look like a backlit display: the toolkit writes the entry in black, centred.
void drawMenu(cairo_t* cr, bool pressed) {
    fill(cr, kPanel);
    roundedRect(cr, 0.5, 0.5, kMenuWidth - 1, kMenuHeight - 1, 3);
    setColour(cr, kPanelEdge);
    cairo_fill(cr);
    roundedRect(cr, 1.5, 1.5, kMenuWidth - 3, kMenuHeight - 3, 2.2);
    if (pressed)
        verticalGradient(cr, 1, kMenuHeight - 1, rgb(0xf2ffc4), rgb(0xd8ff7a));
    else
        verticalGradient(cr, 1, kMenuHeight - 1, rgb(0xc6ec62), rgb(0xa9d246));
    cairo_fill(cr);
    // Inner shadow along the top edge: the glass sits behind the faceplate.
    cairo_move_to(cr, 3, 2.5);
    cairo_line_to(cr, kMenuWidth - 3, 2.5);
    setColour(cr, rgb(0x000000), 0.18);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------------------------------------
// The XY pad: a dark screen with a grid. Each corner image is the same screen lit from its
// corner, so blending one over the background at any opacity only adds light from that corner.

struct Corner {
    const char* file;
    double x, y; // corner point, 0..1
    Colour tint;
};
constexpr Corner kCorners[] = {
    {"XYPadC1.bmp", 0, 0, rgb(0xccff54)}, // top-left
    {"XYPadC2.bmp", 1, 0, rgb(0x7dffb4)}, // top-right
    {"XYPadC3.bmp", 0, 1, rgb(0xf0ff5a)}, // bottom-left
    {"XYPadC4.bmp", 1, 1, rgb(0xa8ff74)}, // bottom-right
};

constexpr int kPadCells = 8;

void padGridPath(cairo_t* cr) {
    const double step = (kPadSize - 8.0) / kPadCells;
    for (int i = 1; i < kPadCells; ++i) {
        const double p = std::round(4 + i * step) + 0.5;
        cairo_move_to(cr, p, 4);
        cairo_line_to(cr, p, kPadSize - 4);
        cairo_move_to(cr, 4, p);
        cairo_line_to(cr, kPadSize - 4, p);
    }
}

void padCornerMarksPath(cairo_t* cr) {
    constexpr double kInset = 7.5, kLength = 9;
    const double far = kPadSize - kInset;
    cairo_move_to(cr, kInset, kInset + kLength);
    cairo_line_to(cr, kInset, kInset);
    cairo_line_to(cr, kInset + kLength, kInset);
    cairo_move_to(cr, far - kLength, kInset);
    cairo_line_to(cr, far, kInset);
    cairo_line_to(cr, far, kInset + kLength);
    cairo_move_to(cr, kInset, far - kLength);
    cairo_line_to(cr, kInset, far);
    cairo_line_to(cr, kInset + kLength, far);
    cairo_move_to(cr, far - kLength, far);
    cairo_line_to(cr, far, far);
    cairo_line_to(cr, far, far - kLength);
}

void drawPadLegends(cairo_t* cr, Colour colour) {
    TextStyle legend = kLegendStyle;
    legend.colour = colour;
    drawText(cr, "POSITION \u25B8", kPadSize - 22, kPadSize - 10, legend, Align::Right);
    cairo_save(cr);
    cairo_translate(cr, 15, kPadSize - 22);
    cairo_rotate(cr, -kPi / 2);
    drawText(cr, "CUTOFF \u25B8", 0, 0, legend, Align::Left);
    cairo_restore(cr);
}

void drawPad(cairo_t* cr) {
    fill(cr, kPanelEdge);
    cairo_rectangle(cr, 1, 1, kPadSize - 2, kPadSize - 2);
    cairo_pattern_t* screen = cairo_pattern_create_radial(
        kPadSize / 2.0, kPadSize / 2.0, 10, kPadSize / 2.0, kPadSize / 2.0, kPadSize * 0.75);
    cairo_pattern_add_color_stop_rgb(screen, 0, 0.075, 0.084, 0.094);
    cairo_pattern_add_color_stop_rgb(screen, 1, kScreen.r, kScreen.g, kScreen.b);
    cairo_set_source(cr, screen);
    cairo_fill(cr);
    cairo_pattern_destroy(screen);

    cairo_set_line_width(cr, 1);
    padGridPath(cr);
    setColour(cr, kGrid);
    cairo_stroke(cr);
    const double centre = std::round(kPadSize / 2.0) + 0.5;
    cairo_move_to(cr, centre - 5, centre);
    cairo_line_to(cr, centre + 5, centre);
    cairo_move_to(cr, centre, centre - 5);
    cairo_line_to(cr, centre, centre + 5);
    setColour(cr, kTick);
    cairo_stroke(cr);
    padCornerMarksPath(cr);
    setColour(cr, kTick);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    drawPadLegends(cr, rgb(0x4a525a));

    // Inner bevel: shadow at the top edge, a faint reflection at the bottom.
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 1, 1.5);
    cairo_line_to(cr, kPadSize - 1, 1.5);
    setColour(cr, rgb(0x000000), 0.6);
    cairo_stroke(cr);
    cairo_move_to(cr, 1, kPadSize - 1.5);
    cairo_line_to(cr, kPadSize - 1, kPadSize - 1.5);
    setColour(cr, kPanelLight, 0.7);
    cairo_stroke(cr);
}

void drawPadLit(cairo_t* cr, const Corner& corner) {
    drawPad(cr);
    const double cx = corner.x * kPadSize, cy = corner.y * kPadSize;
    const Colour t = corner.tint;

    cairo_rectangle(cr, 1, 1, kPadSize - 2, kPadSize - 2);
    cairo_clip(cr);
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, kPadSize * 1.15);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, t.r, t.g, t.b, 0.85);
    cairo_pattern_add_color_stop_rgba(glow, 0.2, t.r, t.g, t.b, 0.35);
    cairo_pattern_add_color_stop_rgba(glow, 0.5, t.r, t.g, t.b, 0.08);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, t.r, t.g, t.b, 0.0);
    cairo_set_source(cr, glow);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    // The grid and marks light up in the accent colour, fading with distance from the corner.
    cairo_pattern_t* reach = cairo_pattern_create_radial(cx, cy, 0, cx, cy, kPadSize * 0.85);
    cairo_pattern_add_color_stop_rgba(reach, 0.0, 0, 0, 0, 0.9);
    cairo_pattern_add_color_stop_rgba(reach, 1.0, 0, 0, 0, 0.0);
    cairo_push_group(cr);
    cairo_set_line_width(cr, 1);
    padGridPath(cr);
    setColour(cr, t, 0.55);
    cairo_stroke(cr);
    padCornerMarksPath(cr);
    setColour(cr, t);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    drawPadLegends(cr, t);
    cairo_pop_group_to_source(cr);
    cairo_mask(cr, reach);
    cairo_pattern_destroy(reach);
    cairo_reset_clip(cr);
}

void drawPlaceholder(cairo_t* cr) {
    fill(cr, kPanel);
}

void drawMenuIdle(cairo_t* cr) {
    drawMenu(cr, false);
}
void drawMenuPressed(cairo_t* cr) {
    drawMenu(cr, true);
}
template <int Corner> void drawPadCorner(cairo_t* cr) {
    drawPadLit(cr, kCorners[Corner]);
}

} // namespace

constexpr Sheet kSheets[] = {
    {"knob.bmp", kKnobSize, kKnobSize, drawKnob},
    {"knobtick.bmp", kKnobTickSize, kKnobTickSize, drawKnobTick},
    {"Spectrum1.bmp", kPlaceholderSize, kPlaceholderSize, drawPlaceholder},
    {"SpectHandle.bmp", kPlaceholderSize, kPlaceholderSize, drawPlaceholder},
    {"SpectHandle2.bmp", kPlaceholderSize, kPlaceholderSize, drawPlaceholder},
    {"Slider2.bmp", kFaderWidth, kFaderHeight, drawFaderTrack},
    {"Slider2Handle.bmp", kFaderWidth, kFaderHandleHeight, drawFaderHandle},
    {"Slider1.bmp", kSwitchWidth, kSwitchHeight, drawSwitchTrack},
    {"Slider1Handle.bmp", kSwitchHeight, kSwitchHeight, drawSwitchHandle},
    {"XYPad1.bmp", kPadSize, kPadSize, drawPad},
    {"XYPadC1.bmp", kPadSize, kPadSize, drawPadCorner<0>},
    {"XYPadC2.bmp", kPadSize, kPadSize, drawPadCorner<1>},
    {"XYPadC3.bmp", kPadSize, kPadSize, drawPadCorner<2>},
    {"XYPadC4.bmp", kPadSize, kPadSize, drawPadCorner<3>},
    {"Menu1.bmp", kMenuWidth, kMenuHeight, drawMenuPressed},
    {"Menu2.bmp", kMenuWidth, kMenuHeight, drawMenuIdle},
    {"ui2.bmp", kPlaceholderSize, kPlaceholderSize, drawPlaceholder},
};

std::span<const Sheet> controlSheets() {
    return kSheets;
}

const Sheet* sheetNamed(const char* file) {
    for (const Sheet& sheet : kSheets)
        if (std::string_view(sheet.file) == file)
            return &sheet;
    return nullptr;
}

} // namespace skins

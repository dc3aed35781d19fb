// SPDX-License-Identifier: MIT
#include "skins/EditorPicture.h"

#include "skins/SkinCanvas.h"
#include "skins/SkinControls.h"

#include <cstdio>

namespace skins {
namespace {

constexpr int kHeaderHeight = 36;

struct Box {
    double x, y, w, h;
};
constexpr Box kPadModule{8, 42, 210, 226};
constexpr Box kControlModule{224, 42, 168, 226};
constexpr double kSwitchRuleY = 191;

void drawScrew(cairo_t* cr, double cx, double cy) {
    cairo_arc(cr, cx, cy + 0.6, 3.6, 0, 2 * kPi);
    setColour(cr, rgb(0x000000), 0.5);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 3.2, 0, 2 * kPi);
    verticalGradient(cr, cy - 3, cy + 3, rgb(0x6a7179), rgb(0x2a2e33));
    cairo_fill(cr);
    cairo_move_to(cr, cx - 2, cy + 1.2);
    cairo_line_to(cr, cx + 2, cy - 1.2);
    setColour(cr, rgb(0x141619));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void drawModule(cairo_t* cr, const Box& b) {
    roundedRect(cr, b.x - 0.5, b.y - 0.5, b.w + 1, b.h + 1, 6);
    setColour(cr, kPanelEdge);
    cairo_fill(cr);
    roundedRect(cr, b.x, b.y, b.w, b.h, 5.5);
    setColour(cr, kPanel);
    cairo_fill(cr);
    cairo_move_to(cr, b.x + 5, b.y + 0.5);
    cairo_line_to(cr, b.x + b.w - 5, b.y + 0.5);
    setColour(cr, kPanelLight);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void drawHeader(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, kEditorWidth, kHeaderHeight);
    verticalGradient(cr, 0, kHeaderHeight, rgb(0x2d3137), rgb(0x1f2226));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, 0, 0.5);
    cairo_line_to(cr, kEditorWidth, 0.5);
    setColour(cr, rgb(0x40454c));
    cairo_stroke(cr);
    cairo_move_to(cr, 0, kHeaderHeight - 0.5);
    cairo_line_to(cr, kEditorWidth, kHeaderHeight - 0.5);
    setColour(cr, kPanelEdge);
    cairo_stroke(cr);

    drawScrew(cr, 9, kHeaderHeight / 2.0);
    drawScrew(cr, kEditorWidth - 9, kHeaderHeight / 2.0);

    // Word mark with an accent bar, then the product line.
    roundedRect(cr, 21, 11, 3, 14, 1.5);
    setColour(cr, kAccent);
    cairo_fill(cr);
    const TextStyle title{17.0, true, 3.2, kTitle};
    drawText(cr, "KESTRA", 30, 25, title, Align::Left);
    drawText(cr, "REPEAT EFFECT", 136, 24, {7.5, true, 1.6, kLegend}, Align::Left);
    drawText(cr, "STEREO \u00B7 TEMPO SYNC", kEditorWidth - 22, 24, {7.0, false, 1.2, kLegend},
             Align::Right);
}

struct ControlSize {
    int w, h;
};

ControlSize sizeOf(const std::string& type) {
    if (type == "Knob")
        return {kKnobSize, kKnobSize};
    if (type == "SliderH")
        return {kSwitchWidth, kSwitchHeight};
    if (type == "SliderV")
        return {kFaderWidth, kFaderHeight};
    if (type == "Menu")
        return {kMenuWidth, kMenuHeight};
    if (type == "XYPad")
        return {kPadSize, kPadSize};
    return {0, 0};
}

void drawLabel(cairo_t* cr, const Placement& p) {
    const ControlSize s = sizeOf(p.type);
    const double centre = p.x + s.w / 2.0;
    if (p.type == "Menu") {
        // The marker after the name tells that the display below opens a list.
        drawText(cr, upper(p.name) + " \u25BE", centre, p.y - 6, kLabelStyle, Align::Centre);
    } else if (p.type == "XYPad") {
        drawText(cr, "PRESS: REPEAT \u00B7 RIGHT BUTTON: REVERSE", centre, p.y + s.h + 13,
                 {7.0, true, 0.45, kLegend}, Align::Centre);
    } else if (p.type == "SliderH") {
        drawText(cr, upper(p.name), centre, p.y + s.h + 13, kLabelStyle, Align::Centre);
    } else if (s.w != 0) {
        drawText(cr, upper(p.name), centre, p.y + s.h + 12, kLabelStyle, Align::Centre);
    }
}

} // namespace

std::vector<Placement> readLayout(const char* path) {
    std::vector<Placement> out;
    std::FILE* file = std::fopen(path, "rt");
    if (file == nullptr)
        return out;
    for (;;) {
        int slot = 0, page = 0, x = 0, y = 0, cc = 0, minimum = 0, maximum = 0, rand = 0;
        char name[256], type[256], description[512];
        const int fields =
            std::fscanf(file, "%d %255s %255s %d %d %d %511[^$]$ %d %d %d %d\n", &slot, name, type,
                        &page, &x, &y, description, &cc, &minimum, &maximum, &rand);
        if (fields < 6)
            break;
        out.push_back({slot, name, type, page, x, y});
        if (fields != 11)
            break;
    }
    std::fclose(file);
    return out;
}

bool shownByEditor(const Placement& p) {
    return p.slot >= 0 && p.slot <= 9 && p.page == 0;
}

void drawEditor(cairo_t* cr, const std::vector<Placement>& layout) {
    fill(cr, kBody);
    drawHeader(cr);
    drawModule(cr, kPadModule);
    drawModule(cr, kControlModule);
    // Engraved rule between the sound controls and the switches.
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, kControlModule.x + 12, kSwitchRuleY + 0.5);
    cairo_line_to(cr, kControlModule.x + kControlModule.w - 12, kSwitchRuleY + 0.5);
    setColour(cr, kPanelEdge);
    cairo_stroke(cr);
    cairo_move_to(cr, kControlModule.x + 12, kSwitchRuleY + 1.5);
    cairo_line_to(cr, kControlModule.x + kControlModule.w - 12, kSwitchRuleY + 1.5);
    setColour(cr, kPanelLight, 0.6);
    cairo_stroke(cr);
    for (const Placement& p : layout) {
        if (shownByEditor(p))
            drawLabel(cr, p);
    }
}

} // namespace skins

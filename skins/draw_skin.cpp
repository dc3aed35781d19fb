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
#include "skins/BmpWriter.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

constexpr Colour rgb(std::uint32_t hex) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

// Palette: graphite faceplate, recessed modules, one lime accent (the skin's catalogue colour).
constexpr Colour kBody = rgb(0x16181b);
constexpr Colour kPanel = rgb(0x22252a);
constexpr Colour kPanelEdge = rgb(0x0c0d0f);
constexpr Colour kPanelLight = rgb(0x30343a);
constexpr Colour kLabel = rgb(0xaab2ba);
constexpr Colour kLegend = rgb(0x6b737c);
constexpr Colour kTitle = rgb(0xeef1f3);
constexpr Colour kAccent = rgb(0xccff54);
constexpr Colour kTick = rgb(0x565e67);
constexpr Colour kKnobFace = rgb(0x2b2f35);
constexpr Colour kSlot = rgb(0x0f1113);
constexpr Colour kScreen = rgb(0x0e1012);
constexpr Colour kGrid = rgb(0x1d2125);

// Editor geometry. The host shows the top-left 400 x 275 pixels of the frame.
constexpr int kEditorWidth = 400;
constexpr int kEditorHeight = 275;
constexpr int kHeaderHeight = 36;

struct Box {
    double x, y, w, h;
};
constexpr Box kPadModule{8, 42, 210, 226};
constexpr Box kControlModule{224, 42, 168, 226};
constexpr double kSwitchRuleY = 191;

// Control bitmap sizes; the editor sizes each control from its bitmap.
constexpr int kKnobSize = 48;
constexpr int kKnobTickSize = 7;
constexpr int kSwitchWidth = 44;  // Slider1.bmp: the horizontal slider, used as a throw switch
constexpr int kSwitchHeight = 18; // its handle is square, kSwitchHeight on each side
constexpr int kFaderWidth = 20;   // Slider2.bmp: the vertical slider
constexpr int kFaderHeight = 96;
constexpr int kFaderHandleHeight = 12;
constexpr int kPadSize = 196;
constexpr int kMenuWidth = 74;
constexpr int kMenuHeight = 20;
constexpr int kPlaceholderSize = 8;

// The knob is a broad flat cap with a small boss in its centre; the toolkit draws the handle, a
// lit dot, centred on the circle that keeps it 3 pixels inside the knob's edge (radius = half
// the knob - half the handle - 3), from lower left (value 0) clockwise through the top to lower
// right (value 1). The handle is copied opaquely, square corners and all, so the cap is one flat
// colour, the handle's own background, everywhere the handle can reach.
constexpr double kKnobStartDegrees = 225.0;
constexpr double kKnobSweepDegrees = 270.0;
constexpr double kKnobHandleInset = 3.0;
constexpr double kKnobHandleRadius = kKnobSize / 2.0 - kKnobTickSize / 2.0 - kKnobHandleInset;
constexpr double kKnobCapRadius = kKnobSize / 2.0;
constexpr double kKnobBossRadius = kKnobHandleRadius - 9.0; // shadow clear of the handle

// ---------------------------------------------------------------------------------------------
// Pictures

class Picture {
public:
    Picture(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
          cr(cairo_create(surface)) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
    }
    ~Picture() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    cairo_t* context() const { return cr; }
    cairo_surface_t* pixels() const { return surface; }

    bool saveBmp(const std::string& path) const {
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

private:
    cairo_surface_t* surface;
    cairo_t* cr;
};

void setColour(cairo_t* cr, Colour c, double alpha = 1.0) {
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

// ---------------------------------------------------------------------------------------------
// Text

enum class Align { Left, Centre, Right };

struct TextStyle {
    double size;
    bool bold;
    double tracking; // extra pixels after every character
    Colour colour;
};

constexpr TextStyle kLabelStyle{7.5, true, 0.7, kLabel};
constexpr TextStyle kLegendStyle{7.0, true, 0.8, kLegend};

// Splits UTF-8 text into its characters, so tracking never cuts a multi-byte sequence.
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

// ---------------------------------------------------------------------------------------------
// The layout, read with the plug-in's own record format.

struct Placement {
    int slot;
    std::string name;
    std::string type;
    int page;
    int x, y;
};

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

// ---------------------------------------------------------------------------------------------
// Controls. Each draws itself at (0, 0) of the context; ui1 reuses the same painters for the
// parts of the faceplate that the control bitmaps must match.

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

// ---------------------------------------------------------------------------------------------
// The editor picture: faceplate, header, two modules and the labels of the laid-out controls.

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
        if (p.slot < 0 || p.slot > 9 || p.page != 0)
            continue;
        drawLabel(cr, p);
    }
}

// ---------------------------------------------------------------------------------------------
// Output

struct Sheet {
    const char* file;
    int w, h;
    void (*paint)(cairo_t*);
};

void drawMenuIdle(cairo_t* cr) {
    drawMenu(cr, false);
}
void drawMenuPressed(cairo_t* cr) {
    drawMenu(cr, true);
}
template <int Corner> void drawPadCorner(cairo_t* cr) {
    drawPadLit(cr, kCorners[Corner]);
}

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

void pasteSheet(cairo_t* cr, const Sheet& sheet, double x, double y, double opacity = 1.0) {
    Picture picture(sheet.w, sheet.h);
    sheet.paint(picture.context());
    cairo_surface_flush(picture.pixels());
    cairo_set_source_surface(cr, picture.pixels(), x, y);
    cairo_paint_with_alpha(cr, opacity);
}

const Sheet& sheetNamed(const char* file) {
    for (const Sheet& sheet : kSheets)
        if (std::string(sheet.file) == file)
            return sheet;
    return kSheets[0];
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
        if (p.slot < 0 || p.slot > 9 || p.page != 0)
            continue;
        if (p.type == "Knob") {
            const double value = 0.2 + 0.3 * knobs++;
            pasteSheet(cr, sheetNamed("knob.bmp"), p.x, p.y);
            const double a = (kKnobStartDegrees - kKnobSweepDegrees * value) * kPi / 180.0;
            const double hx = std::round(p.x + kKnobSize / 2.0 + kKnobHandleRadius * std::cos(a));
            const double hy = std::round(p.y + kKnobSize / 2.0 - kKnobHandleRadius * std::sin(a));
            pasteSheet(cr, sheetNamed("knobtick.bmp"), hx - kKnobTickSize / 2,
                       hy - kKnobTickSize / 2);
        } else if (p.type == "SliderH") {
            pasteSheet(cr, sheetNamed("Slider1.bmp"), p.x, p.y);
            const bool on = switches++ == 0;
            pasteSheet(cr, sheetNamed("Slider1Handle.bmp"),
                       on ? p.x + kSwitchWidth - kSwitchHeight - 1 : p.x, p.y);
        } else if (p.type == "Menu") {
            pasteSheet(cr, sheetNamed(menus++ == 1 ? "Menu1.bmp" : "Menu2.bmp"), p.x, p.y);
            drawText(cr, menus == 1 ? "Beats" : "Low-pass", p.x + kMenuWidth / 2.0 + 1,
                     p.y + 14 + 1, {12.0, false, 0.0, rgb(0x7f7f7f)}, Align::Centre);
            drawText(cr, menus == 1 ? "Beats" : "Low-pass", p.x + kMenuWidth / 2.0, p.y + 14,
                     {12.0, false, 0.0, rgb(0x000000)}, Align::Centre);
        } else if (p.type == "XYPad") {
            pasteSheet(cr, sheetNamed("XYPad1.bmp"), p.x, p.y);
            pasteSheet(cr, sheetNamed("XYPadC1.bmp"), p.x, p.y, 0.5);
        } else if (p.type == "SliderV") {
            pasteSheet(cr, sheetNamed("Slider2.bmp"), p.x, p.y);
            pasteSheet(cr, sheetNamed("Slider2Handle.bmp"), p.x, p.y + kFaderHeight / 2);
        }
    }
    cairo_surface_flush(preview.pixels());
    return cairo_surface_write_to_png(preview.pixels(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool writeSkin(const std::vector<Placement>& layout, const std::string& folder) {
    bool ok = true;
    for (const Sheet& sheet : kSheets) {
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

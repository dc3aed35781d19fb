// SPDX-License-Identifier: MIT
// Drawing helpers shared by the skin's painters: the palette, cairo pictures that save as BMP
// files, shapes, and text in DejaVu Sans with letter spacing.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace skins {

inline constexpr double kPi = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

constexpr Colour rgb(std::uint32_t hex) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

// Palette: graphite faceplate, recessed modules, one lime accent (the skin's catalogue colour).
inline constexpr Colour kBody = rgb(0x16181b);
inline constexpr Colour kPanel = rgb(0x22252a);
inline constexpr Colour kPanelEdge = rgb(0x0c0d0f);
inline constexpr Colour kPanelLight = rgb(0x30343a);
inline constexpr Colour kLabel = rgb(0xaab2ba);
inline constexpr Colour kLegend = rgb(0x6b737c);
inline constexpr Colour kTitle = rgb(0xeef1f3);
inline constexpr Colour kAccent = rgb(0xccff54);
inline constexpr Colour kTick = rgb(0x565e67);
inline constexpr Colour kKnobFace = rgb(0x2b2f35);
inline constexpr Colour kSlot = rgb(0x0f1113);
inline constexpr Colour kScreen = rgb(0x0e1012);
inline constexpr Colour kGrid = rgb(0x1d2125);

// A cairo image of fixed size, with the font settings every skin picture is drawn with.
class Picture {
public:
    Picture(int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    cairo_t* context() const { return cr; }
    cairo_surface_t* pixels() const { return surface; }

    // Writes the picture as a 24-bit BMP file; false when the file cannot be written.
    bool saveBmp(const std::string& path) const;

private:
    cairo_surface_t* surface;
    cairo_t* cr;
};

void setColour(cairo_t* cr, Colour c, double alpha = 1.0);
// Paints the whole picture (or the current clip) in one colour.
void fill(cairo_t* cr, Colour c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Makes a top-to-bottom gradient the current source.
void verticalGradient(cairo_t* cr, double y0, double y1, Colour top, Colour bottom);

enum class Align { Left, Centre, Right };

struct TextStyle {
    double size;
    bool bold;
    double tracking; // extra pixels after every character
    Colour colour;
};

inline constexpr TextStyle kLabelStyle{7.5, true, 0.7, kLabel};
inline constexpr TextStyle kLegendStyle{7.0, true, 0.8, kLegend};

// Draws UTF-8 text on a baseline, aligned at x.
void drawText(cairo_t* cr, const std::string& text, double x, double baseline,
              const TextStyle& style, Align align);
std::string upper(std::string text);

} // namespace skins

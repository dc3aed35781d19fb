// SPDX-License-Identifier: MIT
#include "host/WaveformPicture.h"

#include "host/PngFile.h"
#include "host/RenderError.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kMargin = 50.0;
constexpr double kTitleHeight = 40.0;
constexpr double kPanelGap = 40.0;
constexpr const char* kFont = "DejaVu Sans";

struct Colour {
    double r, g, b;
};

constexpr Colour kBackground{0.10, 0.11, 0.13};
constexpr Colour kPanel{0.14, 0.15, 0.18};
constexpr Colour kGrid{0.30, 0.31, 0.36};
constexpr Colour kText{0.90, 0.90, 0.92};
constexpr Colour kInputWave{0.45, 0.70, 0.95};
constexpr Colour kOutputWave{0.98, 0.62, 0.30};
constexpr Colour kRegionColours[] = {
    {0.40, 0.80, 0.50}, {0.85, 0.45, 0.85}, {0.95, 0.85, 0.35}, {0.40, 0.75, 0.90}};

void setColour(cairo_t* cr, Colour c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void text(cairo_t* cr, double x, double y, const std::string& words, double size, Colour c) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    setColour(cr, c);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, words.c_str());
}

struct Panel {
    double left, top, width, height;
    double xAt(double fraction) const { return left + fraction * width; }
};

// The waveform as one vertical line per pixel column from the column's lowest to its highest
// sample (both channels).
void drawWave(cairo_t* cr, const Panel& panel, const StereoAudio& audio, Colour colour) {
    const std::size_t frames = audio.frames();
    if (frames == 0)
        return;
    const int columns = static_cast<int>(panel.width);
    const double middle = panel.top + panel.height / 2.0;
    const double scale = panel.height / 2.0 * 0.92;
    setColour(cr, colour);
    cairo_set_line_width(cr, 1.0);
    for (int column = 0; column < columns; ++column) {
        const std::size_t first = frames * static_cast<std::size_t>(column) / columns;
        const std::size_t last =
            std::max(first + 1, frames * static_cast<std::size_t>(column + 1) / columns);
        float low = 0.0f;
        float high = 0.0f;
        for (std::size_t i = first; i < last && i < frames; ++i) {
            low = std::min({low, audio.left[i], audio.right[i]});
            high = std::max({high, audio.left[i], audio.right[i]});
        }
        const double x = panel.left + column + 0.5;
        cairo_move_to(cr, x, middle - std::clamp(high, -1.0f, 1.0f) * scale);
        cairo_line_to(cr, x, middle - std::clamp(low, -1.0f, 1.0f) * scale + 1.0);
    }
    cairo_stroke(cr);
}

void drawPanel(cairo_t* cr, const Panel& panel, const std::string& name, double samplesPerBar,
               double totalFrames) {
    setColour(cr, kPanel);
    cairo_rectangle(cr, panel.left, panel.top, panel.width, panel.height);
    cairo_fill(cr);
    setColour(cr, kGrid);
    cairo_set_line_width(cr, 1.0);
    for (int bar = 0; bar * samplesPerBar <= totalFrames; ++bar) {
        const double x = std::round(panel.xAt(bar * samplesPerBar / totalFrames)) + 0.5;
        cairo_move_to(cr, x, panel.top);
        cairo_line_to(cr, x, panel.top + panel.height);
    }
    cairo_move_to(cr, panel.left, panel.top + panel.height / 2.0 + 0.5);
    cairo_line_to(cr, panel.left + panel.width, panel.top + panel.height / 2.0 + 0.5);
    cairo_stroke(cr);
    text(cr, panel.left + 6.0, panel.top + 18.0, name, 14.0, kText);
}

} // namespace

void writeWaveformPicture(AtomicOutputFile& file, const StereoAudio& input,
                          const StereoAudio& output, const std::vector<MarkedRegion>& regions,
                          const WaveformPictureSpec& look) {
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, look.width, look.height),
        &cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> context(cairo_create(surface.get()),
                                                         &cairo_destroy);
    cairo_t* cr = context.get();
    setColour(cr, kBackground);
    cairo_paint(cr);
    text(cr, kMargin, 28.0, look.title, 18.0, kText);

    const double panelHeight = (look.height - kTitleHeight - kPanelGap - 2.0 * kMargin) / 2.0;
    const Panel top{kMargin, kTitleHeight + kMargin / 2.0, look.width - 2.0 * kMargin, panelHeight};
    const Panel bottom{kMargin, top.top + panelHeight + kPanelGap, top.width, panelHeight};
    const double totalFrames = std::max<double>(1.0, static_cast<double>(input.frames()));
    const double samplesPerBar = 4.0 * 60.0 / look.bpm * look.sampleRate;

    drawPanel(cr, top, "Input", samplesPerBar, totalFrames);
    drawPanel(cr, bottom, "Output", samplesPerBar, totalFrames);

    // Shade each repeat in both panels; label it in the gap above the output, on two
    // alternating rows so neighbouring labels do not collide.
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const MarkedRegion& region = regions[i];
        const Colour colour = kRegionColours[i % std::size(kRegionColours)];
        const double x0 = top.xAt(static_cast<double>(region.start) / totalFrames);
        const double x1 = top.xAt(static_cast<double>(region.end) / totalFrames);
        for (const Panel* panel : {&top, &bottom}) {
            setColour(cr, colour, 0.22);
            cairo_rectangle(cr, x0, panel->top, std::max(1.0, x1 - x0), panel->height);
            cairo_fill(cr);
        }
        setColour(cr, colour);
        cairo_rectangle(cr, x0, bottom.top - 4.0, std::max(1.0, x1 - x0), 3.0);
        cairo_fill(cr);
        const double row = i % 2 == 0 ? bottom.top - 8.0 : bottom.top - 24.0;
        text(cr, x0 + 2.0, row, region.label, 12.0, colour);
    }
    drawWave(cr, top, input, kInputWave);
    drawWave(cr, bottom, output, kOutputWave);

    // The time axis under the output, in bars.
    for (int bar = 0; bar * samplesPerBar < totalFrames; ++bar) {
        const double x = bottom.xAt(bar * samplesPerBar / totalFrames);
        text(cr, x + 4.0, bottom.top + bottom.height + 18.0, "bar " + std::to_string(bar + 1), 12.0,
             kText);
    }

    writePngFile(surface.get(), file);
}

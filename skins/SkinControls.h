// SPDX-License-Identifier: MIT
// The control bitmaps of the Default skin and their painters. Each painter draws one bitmap at
// (0, 0) of its own picture, on the colour of the faceplate beneath it, because the toolkit copies
// control bitmaps opaquely over the editor picture.
#pragma once

#include <cairo.h>

#include <span>

namespace skins {

// Control bitmap sizes; the editor sizes each control from its bitmap.
inline constexpr int kKnobSize = 48;
inline constexpr int kKnobTickSize = 7;
inline constexpr int kSwitchWidth =
    44; // Slider1.bmp: the horizontal slider, used as a throw switch
inline constexpr int kSwitchHeight = 18; // its handle is square, kSwitchHeight on each side
inline constexpr int kFaderWidth = 20;   // Slider2.bmp: the vertical slider
inline constexpr int kFaderHeight = 96;
inline constexpr int kFaderHandleHeight = 12;
inline constexpr int kPadSize = 196;
inline constexpr int kMenuWidth = 74;
inline constexpr int kMenuHeight = 20;
inline constexpr int kPlaceholderSize = 8;

// The knob is a broad flat cap with a small boss in its centre; the toolkit draws the handle, a
// lit dot, centred on the circle that keeps it 3 pixels inside the knob's edge (radius = half
// the knob - half the handle - 3), from lower left (value 0) clockwise through the top to lower
// right (value 1). The handle is copied opaquely, square corners and all, so the cap is one flat
// colour, the handle's own background, everywhere the handle can reach.
inline constexpr double kKnobStartDegrees = 225.0;
inline constexpr double kKnobSweepDegrees = 270.0;
inline constexpr double kKnobHandleInset = 3.0;
inline constexpr double kKnobHandleRadius =
    kKnobSize / 2.0 - kKnobTickSize / 2.0 - kKnobHandleInset;
inline constexpr double kKnobCapRadius = kKnobSize / 2.0;
inline constexpr double kKnobBossRadius = kKnobHandleRadius - 9.0; // shadow clear of the handle

// One bitmap file of the skin and how to paint it.
struct Sheet {
    const char* file;
    int w, h;
    void (*paint)(cairo_t*);
};

// Every bitmap of the skin except the editor picture (ui1.bmp), in the editor's loading order.
std::span<const Sheet> controlSheets();
// The sheet of that file name, or null.
const Sheet* sheetNamed(const char* file);

} // namespace skins

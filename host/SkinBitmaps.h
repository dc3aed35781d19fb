// SPDX-License-Identifier: MIT
// The 18 bitmaps of a Kestra skin, in the order the editor loads them, with the size the layout
// is drawn for and what each one shows.
#pragma once

#include <array>

struct SkinBitmapEntry {
    const char* file;
    int width;
    int height;
    const char* role;
};

inline constexpr std::array<SkinBitmapEntry, 18> kSkinBitmaps = {{
    {"knob.bmp", 48, 48, "knob face (Position, Cutoff, Resonance)"},
    {"knobtick.bmp", 7, 7, "knob handle: the dot that turns"},
    {"Spectrum1.bmp", 8, 8, "spectrum display (not placed by the layout)"},
    {"SpectHandle.bmp", 8, 8, "spectrum handle (not placed)"},
    {"SpectHandle2.bmp", 8, 8, "second spectrum handle (not placed)"},
    {"Slider2.bmp", 20, 96, "vertical slider track"},
    {"Slider2Handle.bmp", 20, 12, "vertical slider handle"},
    {"Slider1.bmp", 44, 18, "horizontal slider track (Repeat, Reverse switches)"},
    {"Slider1Handle.bmp", 18, 18, "horizontal slider handle"},
    {"XYPad1.bmp", 196, 196, "XY pad, idle"},
    {"XYPadC1.bmp", 196, 196, "XY pad pressed, top-left highlight"},
    {"XYPadC2.bmp", 196, 196, "XY pad pressed, top-right highlight"},
    {"XYPadC3.bmp", 196, 196, "XY pad pressed, bottom-left highlight"},
    {"XYPadC4.bmp", 196, 196, "XY pad pressed, bottom-right highlight"},
    {"Menu1.bmp", 74, 20, "menu button while clicked (sets the menu's size)"},
    {"Menu2.bmp", 74, 20, "menu button"},
    {"ui1.bmp", 400, 275, "editor background: the faceplate"},
    {"ui2.bmp", 8, 8, "second background (not shown)"},
}};

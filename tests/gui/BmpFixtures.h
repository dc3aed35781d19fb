// SPDX-License-Identifier: MIT
// Writes small BMP files in memory: 24-bit and 32-bit true colour and 8-bit palette images,
// bottom-up or top-down, so decoder tests know every pixel.
#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

using PixelAt = std::function<CColor(int x, int y)>;

inline void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// bitsPerPixel 24 or 32 (pixels from colour), or 8 (colour's red is the palette index of a
// grey palette: index i is (i, i, i)).
inline std::vector<uint8_t> makeBmp(int width, int height, int bitsPerPixel, bool topDown,
                                    const PixelAt& colour) {
    const int paletteSize = bitsPerPixel == 8 ? 256 * 4 : 0;
    const int rowBytes = (width * bitsPerPixel / 8 + 3) & ~3;
    const uint32_t pixelOffset = 14 + 40 + uint32_t(paletteSize);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    putLittle(out, pixelOffset + uint32_t(rowBytes * height), 4);
    putLittle(out, 0, 4);
    putLittle(out, pixelOffset, 4);
    putLittle(out, 40, 4);
    putLittle(out, uint32_t(width), 4);
    putLittle(out, uint32_t(topDown ? -height : height), 4);
    putLittle(out, 1, 2);
    putLittle(out, uint32_t(bitsPerPixel), 2);
    putLittle(out, 0, 4); // BI_RGB
    putLittle(out, uint32_t(rowBytes * height), 4);
    putLittle(out, 2835, 4);
    putLittle(out, 2835, 4);
    putLittle(out, bitsPerPixel == 8 ? 256 : 0, 4);
    putLittle(out, 0, 4);
    for (int i = 0; i < paletteSize / 4; ++i) {
        out.insert(out.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    }
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        const std::size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const CColor c = colour(x, y);
            if (bitsPerPixel == 8) {
                out.push_back(c.red);
            } else {
                out.insert(out.end(), {c.blue, c.green, c.red});
                if (bitsPerPixel == 32)
                    out.push_back(255);
            }
        }
        out.resize(start + std::size_t(rowBytes), 0);
    }
    return out;
}

// Palette entry i of makeRunLengthBmp's pictures.
inline CColor runLengthPaletteColour(int index) {
    return CColor{uint8_t(index), uint8_t(255 - index), uint8_t(7 * index), 255};
}

// A run-length compressed BMP (bits 8: BI_RLE8, 4: BI_RLE4) of width x height whose pixels are
// the given runs; the palette is full (256 or 16 entries of runLengthPaletteColour) unless
// paletteEntries names fewer. The header's height is negated for topDown.
inline std::vector<uint8_t> makeRunLengthBmp(int width, int height, int bits,
                                             const std::vector<uint8_t>& runs, bool topDown = false,
                                             int paletteEntries = 0) {
    const int entries = paletteEntries > 0 ? paletteEntries : 1 << bits;
    const uint32_t pixelOffset = 14 + 40 + uint32_t(entries) * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    putLittle(out, pixelOffset + uint32_t(runs.size()), 4);
    putLittle(out, 0, 4);
    putLittle(out, pixelOffset, 4);
    putLittle(out, 40, 4);
    putLittle(out, uint32_t(width), 4);
    putLittle(out, uint32_t(topDown ? -height : height), 4);
    putLittle(out, 1, 2);
    putLittle(out, uint32_t(bits), 2);
    putLittle(out, bits == 8 ? 1 : 2, 4); // BI_RLE8, BI_RLE4
    putLittle(out, uint32_t(runs.size()), 4);
    putLittle(out, 2835, 4);
    putLittle(out, 2835, 4);
    putLittle(out, uint32_t(entries), 4);
    putLittle(out, 0, 4);
    for (int i = 0; i < entries; ++i) {
        const CColor c = runLengthPaletteColour(i);
        out.insert(out.end(), {c.blue, c.green, c.red, 0});
    }
    out.insert(out.end(), runs.begin(), runs.end());
    return out;
}

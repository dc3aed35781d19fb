// SPDX-License-Identifier: MIT
// Encodes pictures as Windows BMP files: 24 bits per pixel, uncompressed, rows bottom-up,
// each row padded to a multiple of four bytes. This is the form every BMP reader accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skins {

constexpr std::size_t kBmpHeaderSize = 54; // file header (14) + BITMAPINFOHEADER (40)

// Encodes a width x height picture whose pixels are 32-bit words 0x??RRGGBB (the top byte is
// ignored), given top row first with strideWords words from one row to the next.
// Answers an empty vector for a width or height below 1.
std::vector<std::uint8_t> encodeBmp24(const std::uint32_t* pixels, int width, int height,
                                      int strideWords);

} // namespace skins

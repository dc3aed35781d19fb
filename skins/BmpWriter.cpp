// SPDX-License-Identifier: MIT
#include "skins/BmpWriter.h"

namespace skins {
namespace {

void putLittleEndian(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value,
                     int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> encodeBmp24(const std::uint32_t* pixels, int width, int height,
                                      int strideWords) {
    if (width < 1 || height < 1)
        return {};
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> out(kBmpHeaderSize + imageBytes, 0);

    out[0] = 'B';
    out[1] = 'M';
    putLittleEndian(out, 2, static_cast<std::uint32_t>(out.size()), 4);
    putLittleEndian(out, 10, kBmpHeaderSize, 4); // offset of the pixel rows
    putLittleEndian(out, 14, 40, 4);             // BITMAPINFOHEADER
    putLittleEndian(out, 18, static_cast<std::uint32_t>(width), 4);
    putLittleEndian(out, 22, static_cast<std::uint32_t>(height), 4); // positive: bottom-up
    putLittleEndian(out, 26, 1, 2);                                  // planes
    putLittleEndian(out, 28, 24, 2);                                 // bits per pixel
    putLittleEndian(out, 30, 0, 4);                                  // BI_RGB, no compression
    putLittleEndian(out, 34, static_cast<std::uint32_t>(imageBytes), 4);
    putLittleEndian(out, 38, 2835, 4); // 72 dots per inch, horizontally
    putLittleEndian(out, 42, 2835, 4); // and vertically

    for (int row = 0; row < height; ++row) {
        const std::uint32_t* source =
            pixels + static_cast<std::ptrdiff_t>(height - 1 - row) * strideWords;
        std::uint8_t* target =
            out.data() + kBmpHeaderSize + rowBytes * static_cast<std::size_t>(row);
        for (int column = 0; column < width; ++column) {
            const std::uint32_t pixel = source[column];
            target[3 * column + 0] = static_cast<std::uint8_t>(pixel);       // blue
            target[3 * column + 1] = static_cast<std::uint8_t>(pixel >> 8);  // green
            target[3 * column + 2] = static_cast<std::uint8_t>(pixel >> 16); // red
        }
    }
    return out;
}

} // namespace skins

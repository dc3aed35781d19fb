// SPDX-License-Identifier: MIT
#include "platform/gui/BmpRle.h"

#include <algorithm>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int kPaletteEntries = 256;

uint32_t readLittle(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

void putLittle(std::vector<uint8_t>& out, std::size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + std::size_t(i)] = uint8_t(value >> (8 * i));
}

// The runs of one picture, played into rows of palette indices (row 0 is the bottom row, as
// the file stores it). Escapes after a zero count: 0 ends the line, 1 the picture, 2 jumps
// right and up by the next two bytes; 3..255 give that many pixels literally, padded to an
// even number of bytes.
class RunPlayer {
public:
    RunPlayer(bool fourBit, int width, int height, std::size_t rowBytes, uint8_t* pixels)
        : fourBit(fourBit), width(width), height(height), rowBytes(rowBytes), pixels(pixels) {}

    // True when the runs end with their end-of-picture mark (or fill the last row) before the
    // data does.
    bool play(const uint8_t* p, const uint8_t* end) {
        while (end - p >= 2 && y < height) {
            const int count = p[0];
            const int value = p[1];
            p += 2;
            if (count > 0) {
                for (int i = 0; i < count; ++i)
                    put(fourBit ? (i % 2 == 0 ? value >> 4 : value & 0x0f) : value);
            } else if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                return true;
            } else if (value == 2) {
                if (end - p < 2)
                    return false;
                x = std::min(x + p[0], width);
                y += p[1];
                p += 2;
            } else {
                const std::ptrdiff_t bytes = fourBit ? (value + 1) / 2 : value;
                const std::ptrdiff_t padded = bytes + (bytes % 2);
                if (end - p < padded)
                    return false;
                for (int i = 0; i < value; ++i)
                    put(fourBit ? (i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 0x0f) : p[i]);
                p += padded;
            }
        }
        return y >= height;
    }

private:
    // One pixel at the current place, if that lies in the picture; the place moves right, and
    // stays at the row's end once it gets there.
    void put(int index) {
        if (x < width && y < height)
            pixels[std::size_t(y) * rowBytes + std::size_t(x)] = uint8_t(index);
        x = std::min(x + 1, width);
    }

    bool fourBit;
    int width;
    int height;
    std::size_t rowBytes;
    uint8_t* pixels;
    int x = 0;
    int y = 0;
};

} // namespace

bool isRunLengthBmp(const uint8_t* data, std::size_t size) {
    if (!data || size < kFileHeaderSize + kInfoHeaderSize || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t infoSize = readLittle(data + kFileHeaderSize, 4);
    const uint32_t compression = readLittle(data + 30, 4);
    return infoSize >= kInfoHeaderSize &&
           (compression == kBmpCompressionRle8 || compression == kBmpCompressionRle4);
}

std::vector<uint8_t> expandRunLengthBmp(const uint8_t* data, std::size_t size, int maxSide) {
    if (!isRunLengthBmp(data, size))
        return {};
    const uint32_t pixelOffset = readLittle(data + 10, 4);
    const uint32_t infoSize = readLittle(data + kFileHeaderSize, 4);
    const int32_t width = int32_t(readLittle(data + 18, 4));
    const int32_t height = int32_t(readLittle(data + 22, 4));
    const uint32_t bitsPerPixel = readLittle(data + 28, 2);
    const bool fourBit = readLittle(data + 30, 4) == kBmpCompressionRle4;
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide ||
        bitsPerPixel != (fourBit ? 4u : 8u))
        return {};
    const uint32_t colours = readLittle(data + 46, 4);
    const uint32_t fullPalette = fourBit ? 16 : 256;
    const uint32_t paletteEntries = colours == 0 ? fullPalette : std::min(colours, fullPalette);
    const uint64_t paletteStart = kFileHeaderSize + uint64_t(infoSize);
    if (paletteStart + uint64_t(paletteEntries) * 4 > size || pixelOffset >= size)
        return {};

    const std::size_t rowBytes = (std::size_t(width) + 3) / 4 * 4;
    const std::size_t headerBytes = kFileHeaderSize + kInfoHeaderSize + kPaletteEntries * 4;
    std::vector<uint8_t> out(headerBytes + rowBytes * std::size_t(height), 0);
    out[0] = 'B';
    out[1] = 'M';
    putLittle(out, 2, uint32_t(out.size()), 4);
    putLittle(out, 10, uint32_t(headerBytes), 4);
    putLittle(out, 14, kInfoHeaderSize, 4);
    putLittle(out, 18, uint32_t(width), 4);
    putLittle(out, 22, uint32_t(height), 4);
    putLittle(out, 26, 1, 2); // planes
    putLittle(out, 28, 8, 2); // bits per pixel
    putLittle(out, 46, kPaletteEntries, 4);
    std::copy_n(data + paletteStart, std::size_t(paletteEntries) * 4,
                out.begin() + std::ptrdiff_t(kFileHeaderSize + kInfoHeaderSize));

    RunPlayer runs(fourBit, width, height, rowBytes, out.data() + headerBytes);
    if (!runs.play(data + pixelOffset, data + size))
        return {};
    return out;
}

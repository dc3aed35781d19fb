// SPDX-License-Identifier: MIT
// BMP decoding with stb_image, limited to BMP and to kMaxBitmapSide, the same code on Windows and
// Linux so a skin shows the same pixels everywhere.
#include "platform/gui/BmpDecoder.h"

#include "platform/gui/BmpRle.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS kMaxBitmapSide
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include "stb_image.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

uint32_t readLittle(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// Checks the signature, the dimensions and that the file holds every pixel row it declares
// before the decoder sees the data (the decoder itself would read missing bytes as zeros and
// show a damaged skin as if it were whole).
bool headerAcceptable(const uint8_t* data, std::size_t size) {
    constexpr std::size_t kFileHeader = 14;
    if (size < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t pixelOffset = readLittle(data + 10, 4);
    const uint32_t infoSize = readLittle(data + kFileHeader, 4);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitsPerPixel = 0;
    if (infoSize == 12) { // OS/2 core header: 16-bit unsigned sizes
        width = readLittle(data + 18, 2);
        height = readLittle(data + 20, 2);
        bitsPerPixel = readLittle(data + 24, 2);
    } else if (infoSize >= 40 && size >= kFileHeader + 40) {
        width = int32_t(readLittle(data + 18, 4));
        height = int32_t(readLittle(data + 22, 4));
        if (height < 0) // top-down rows
            height = -height;
        bitsPerPixel = readLittle(data + 28, 2);
        constexpr uint32_t kRgb = 0;
        constexpr uint32_t kBitFields = 3;
        const uint32_t compression = readLittle(data + 30, 4);
        if (compression != kRgb && compression != kBitFields)
            return false;
    } else {
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        bitsPerPixel == 0 || bitsPerPixel > 32)
        return false;
    const uint64_t rowBytes = (uint64_t(width) * bitsPerPixel + 31) / 32 * 4;
    return uint64_t(pixelOffset) + rowBytes * uint64_t(height) <= size;
}

// An uncompressed or bit-field BMP, through stb_image.
Surface decodeUncompressed(const uint8_t* data, std::size_t size) {
    if (!headerAcceptable(data, size))
        return Surface();
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> rgba(
        stbi_load_from_memory(data, int(size), &width, &height, &channels, 4), &stbi_image_free);
    if (!rgba || width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        return Surface();
    Surface picture(width, height);
    const stbi_uc* p = rgba.get();
    for (int y = 0; y < height; ++y) {
        uint32_t* out = picture.row(y);
        for (int x = 0; x < width; ++x, p += 4)
            out[x] = packPixel(CColor{p[0], p[1], p[2], 255});
    }
    return picture;
}

} // namespace

// stb_image reads no run-length compression: such a file is expanded first.
Surface decodeBmp(const uint8_t* data, std::size_t size) {
    if (!data || size > kMaxBitmapFileSize)
        return Surface();
    if (!isRunLengthBmp(data, size))
        return decodeUncompressed(data, size);
    const std::vector<uint8_t> expanded = expandRunLengthBmp(data, size, kMaxBitmapSide);
    return expanded.empty() ? Surface() : decodeUncompressed(expanded.data(), expanded.size());
}

Surface loadBmpFile(const char* path) {
    if (!path)
        return Surface();
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file)
        return Surface();
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        if (bytes.size() + got > kMaxBitmapFileSize)
            return Surface();
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return decodeBmp(bytes.data(), bytes.size());
}

// SPDX-License-Identifier: MIT
#include "skins/BmpWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::uint32_t readLittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// A picture whose every pixel tells its own row and column: 0x??RRGGBB with red = row,
// green = column, blue = 0xA5, and a top byte that the encoder must ignore.
std::vector<std::uint32_t> numberedPixels(int width, int height, int strideWords) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(strideWords * height), 0xdeadbeef);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels[static_cast<std::size_t>(row * strideWords + column)] =
                0x7f000000u | (static_cast<std::uint32_t>(row) << 16) |
                (static_cast<std::uint32_t>(column) << 8) | 0xa5u;
    return pixels;
}

struct SizeCase {
    int width, height, strideWords;
    std::size_t rowBytes; // 3 bytes a pixel, padded to a multiple of 4
};

class BmpWriterSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BmpWriterSizes, HeaderDescribesA24BitBottomUpPicture) {
    const SizeCase c = GetParam();
    const std::vector<std::uint32_t> pixels = numberedPixels(c.width, c.height, c.strideWords);
    const std::vector<std::uint8_t> bmp =
        skins::encodeBmp24(pixels.data(), c.width, c.height, c.strideWords);

    const std::size_t imageBytes = c.rowBytes * static_cast<std::size_t>(c.height);
    ASSERT_EQ(bmp.size(), 54 + imageBytes);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(readLittleEndian(bmp, 2, 4), bmp.size());
    EXPECT_EQ(readLittleEndian(bmp, 10, 4), 54u);
    EXPECT_EQ(readLittleEndian(bmp, 14, 4), 40u);
    EXPECT_EQ(readLittleEndian(bmp, 18, 4), static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(readLittleEndian(bmp, 22, 4), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(readLittleEndian(bmp, 26, 2), 1u);
    EXPECT_EQ(readLittleEndian(bmp, 28, 2), 24u);
    EXPECT_EQ(readLittleEndian(bmp, 30, 4), 0u);
    EXPECT_EQ(readLittleEndian(bmp, 34, 4), imageBytes);
}

TEST_P(BmpWriterSizes, RowsAreStoredBottomUpInBlueGreenRedWithZeroPadding) {
    const SizeCase c = GetParam();
    const std::vector<std::uint32_t> pixels = numberedPixels(c.width, c.height, c.strideWords);
    const std::vector<std::uint8_t> bmp =
        skins::encodeBmp24(pixels.data(), c.width, c.height, c.strideWords);
    ASSERT_EQ(bmp.size(), 54 + c.rowBytes * static_cast<std::size_t>(c.height));

    for (int stored = 0; stored < c.height; ++stored) {
        const std::size_t rowStart = 54 + c.rowBytes * static_cast<std::size_t>(stored);
        const int pictureRow = c.height - 1 - stored;
        for (int column = 0; column < c.width; ++column) {
            const std::size_t at = rowStart + 3 * static_cast<std::size_t>(column);
            EXPECT_EQ(bmp[at + 0], 0xa5) << "blue, row " << pictureRow << " column " << column;
            EXPECT_EQ(bmp[at + 1], column) << "green, row " << pictureRow;
            EXPECT_EQ(bmp[at + 2], pictureRow) << "red, column " << column;
        }
        for (std::size_t pad = 3 * static_cast<std::size_t>(c.width); pad < c.rowBytes; ++pad)
            EXPECT_EQ(bmp[rowStart + pad], 0) << "padding of stored row " << stored;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BmpWriterSizes,
                         ::testing::Values(SizeCase{1, 1, 1, 4},  // 3 bytes + 1 padding
                                           SizeCase{2, 3, 2, 8},  // 6 bytes + 2 padding
                                           SizeCase{3, 2, 5, 12}, // 9 + 3, stride wider than a row
                                           SizeCase{4, 2, 4, 12}, // 12 bytes, no padding
                                           SizeCase{5, 4, 5, 16}));

TEST(BmpWriter, EmptyPictureGivesNoFile) {
    const std::uint32_t pixel = 0;
    EXPECT_TRUE(skins::encodeBmp24(&pixel, 0, 1, 1).empty());
    EXPECT_TRUE(skins::encodeBmp24(&pixel, 1, 0, 1).empty());
    EXPECT_TRUE(skins::encodeBmp24(&pixel, -3, 2, 1).empty());
}

} // namespace

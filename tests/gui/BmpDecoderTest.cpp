// SPDX-License-Identifier: MIT
#include "platform/gui/BmpDecoder.h"

#include "platform/gui/CBitmap.h"
#include "tests/gui/BmpFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

CColor pattern(int x, int y) {
    return CColor{uint8_t(40 * x + 1), uint8_t(60 * y + 2), 99, 255};
}
CColor greyIndex(int x, int y) {
    const uint8_t i = uint8_t(16 * x + 70 * y);
    return CColor{i, i, i, 255};
}

TEST(BmpDecoder, DecodesTheFormatsSkinsUse) {
    struct Case {
        const char* name;
        int bits;
        bool topDown;
        PixelAt colour;
    };
    // 5 x 3 images: odd widths make the 24-bit and 8-bit rows padded.
    const Case cases[] = {
        {"24-bit bottom-up", 24, false, pattern}, {"24-bit top-down", 24, true, pattern},
        {"32-bit bottom-up", 32, false, pattern}, {"32-bit top-down", 32, true, pattern},
        {"8-bit palette", 8, false, greyIndex},   {"8-bit palette top-down", 8, true, greyIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = makeBmp(5, 3, c.bits, c.topDown, c.colour);
        const Surface s = decodeBmp(file.data(), file.size());
        ASSERT_EQ(s.width(), 5);
        ASSERT_EQ(s.height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(s.colorAt(x, y), c.colour(x, y)) << x << "," << y;
    }
}

TEST(BmpDecoder, RefusesWhatIsNotADecodableBmp) {
    const auto good = makeBmp(4, 4, 24, false, pattern);
    auto truncated = good;
    truncated.resize(good.size() - 20);
    auto headerOnly = good;
    headerOnly.resize(30);
    auto huge = makeBmp(2, 2, 24, false, pattern);
    huge[18] = 0x01; // width 65537: over the cap, refused before decoding
    huge[20] = 0x01;
    auto wide = makeBmp(1, 1, 24, false, pattern);
    wide[19] = 0x10; // width 4097
    wide[18] = 0x01;
    auto tall = makeBmp(1, 1, 24, true, pattern);
    tall[22] = 0x00; // height -61440 + ... = far below -4096
    tall[23] = 0x0f;
    tall[24] = 0xff;
    tall[25] = 0xff;
    auto mostNegative = good;
    mostNegative[22] = 0x00; // height INT32_MIN: no absolute value in 32 bits
    mostNegative[23] = 0x00;
    mostNegative[24] = 0x00;
    mostNegative[25] = 0x80;
    auto zeroWidth = good;
    zeroWidth[18] = 0;
    auto png = good;
    png[0] = 0x89;
    png[1] = 'P';
    auto strangeHeader = good;
    strangeHeader[14] = 41;
    const std::vector<uint8_t> empty;
    struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
    };
    const Case cases[] = {
        {"truncated pixels", truncated},
        {"header only", headerOnly},
        {"absurd width", huge},
        {"width over the cap", wide},
        {"absurd height", tall},
        {"most negative height", mostNegative},
        {"zero width", zeroWidth},
        {"not a BMP", png},
        {"unknown header", strangeHeader},
        {"empty", empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Surface s = decodeBmp(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(s.width(), 0);
        EXPECT_EQ(s.height(), 0);
    }
    EXPECT_TRUE(decodeBmp(nullptr, 100).isEmpty());
}

// Run-length pictures as paint programs write them: runs of one index, literal runs (padded
// to whole 16-bit words), jumps, ends of line and of the picture, rows stored bottom-up. A run
// past the row's end is cut there; pixels no run reaches take palette entry 0.
TEST(BmpDecoder, DecodesRunLengthPictures) {
    const struct Case {
        const char* name;
        int width, height, bits;
        std::vector<uint8_t> runs;
        std::vector<std::vector<int>> indices; // top row first
    } cases[] = {
        {"RLE8",
         5,
         3,
         8,
         {0x02, 0x05, 0x00, 0x03, 0x07, 0x08, 0x09, 0x00, 0x00, 0x00, // bottom row, line end
          0x00, 0x02, 0x02, 0x01,                                     // jump 2 right, 1 up
          0x01, 0x0a, 0x05, 0x0b, 0x00, 0x01},                        // cut run, picture end
         {{0, 0, 10, 11, 11}, {0, 0, 0, 0, 0}, {5, 5, 7, 8, 9}}},
        {"RLE4",
         5,
         2,
         4,
         {0x05, 0x12, 0x00, 0x00,  // alternating 1 and 2, line end
          0x00, 0x03, 0x34, 0x50,  // three literal pixels in two bytes
          0x02, 0x67, 0x00, 0x01}, // 6 and 7, picture end
         {{3, 4, 5, 6, 7}, {1, 2, 1, 2, 1}}},
        {"RLE4 odd literal run, padded",
         4,
         1,
         4,
         {0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x00, 0x01},
         {{1, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = makeRunLengthBmp(c.width, c.height, c.bits, c.runs);
        const Surface s = decodeBmp(file.data(), file.size());
        ASSERT_EQ(s.width(), c.width);
        ASSERT_EQ(s.height(), c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(s.colorAt(x, y), runLengthPaletteColour(c.indices[y][x]))
                    << x << "," << y;
    }
}

TEST(BmpDecoder, RefusesRunLengthPicturesItCannotReadWhole) {
    const std::vector<uint8_t> whole = {0x04, 0x01, 0x00, 0x01};
    const struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"no picture end", makeRunLengthBmp(4, 2, 8, {0x04, 0x01, 0x00, 0x00})},
        {"literal run past the data", makeRunLengthBmp(4, 1, 8, {0x00, 0x04, 0x01, 0x02})},
        {"jump past the data", makeRunLengthBmp(4, 2, 8, {0x00, 0x02, 0x01})},
        {"top-down rows", makeRunLengthBmp(4, 1, 8, whole, true)},
        {"4 bits per pixel with RLE8",
         [&] {
             auto file = makeRunLengthBmp(4, 1, 8, whole);
             file[28] = 4;
             return file;
         }()},
        {"palette past the file's end",
         [&] {
             auto file = makeRunLengthBmp(4, 1, 8, whole, false, 1);
             file[46] = 0; // 0 colours: the full 256, which the file does not hold
             return file;
         }()},
        {"width over the cap",
         [&] {
             auto file = makeRunLengthBmp(4, 1, 8, whole);
             file[18] = 0x01;
             file[19] = 0x10; // 4097
             return file;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(decodeBmp(c.file.data(), c.file.size()).isEmpty());
    }
    const auto good = makeRunLengthBmp(4, 1, 8, whole, false, 2);
    EXPECT_EQ(decodeBmp(good.data(), good.size()).width(), 4) << "a short palette is enough";
}

TEST(BmpDecoder, AcceptsTheLargestSideAllowed) {
    const auto file = makeBmp(kMaxBitmapSide, 1, 24, false, pattern);
    const Surface s = decodeBmp(file.data(), file.size());
    EXPECT_EQ(s.width(), kMaxBitmapSide);
    EXPECT_EQ(s.height(), 1);
}

TEST(CBitmapFile, LoadsAFileAndGivesAnEmptyBitmapForAMissingOne) {
    const auto path = std::filesystem::temp_directory_path() / "kestra-bmp-test.bmp";
    const auto file = makeBmp(3, 2, 24, false, pattern);
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);

    CBitmap* loaded = new CBitmap(path.string().c_str());
    EXPECT_EQ(loaded->getWidth(), 3);
    EXPECT_EQ(loaded->getHeight(), 2);
    EXPECT_EQ(loaded->getPixels().colorAt(2, 1), pattern(2, 1));
    EXPECT_EQ(loaded->getNbReference(), 1);
    loaded->forget();
    std::filesystem::remove(path);

    CBitmap* missing = new CBitmap((path.string() + ".none").c_str());
    EXPECT_EQ(missing->getWidth(), 0);
    EXPECT_EQ(missing->getHeight(), 0);
    missing->forget();
}

} // namespace

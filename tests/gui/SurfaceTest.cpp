// SPDX-License-Identifier: MIT
#include "platform/gui/Surface.h"

#include <gtest/gtest.h>

namespace {

TEST(Blend, ChannelArithmeticAtTheOpacitiesThatMatter) {
    struct Case {
        uint8_t src, dst, opacity, expected;
    };
    // (src * a + dst * (255 - a) + 127) / 255, worked by hand.
    const Case cases[] = {
        {200, 100, 0, 100},   {200, 100, 255, 200}, {200, 100, 1, 100}, // 100.39 -> 100
        {255, 0, 1, 1},       {255, 0, 128, 128},   {0, 255, 128, 127}, // 127.5 -> 127
        {200, 100, 128, 150}, {255, 0, 254, 254},   {0, 255, 254, 1},
        {10, 250, 254, 11},   {0, 0, 77, 0},        {255, 255, 77, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blendChannel(c.src, c.dst, c.opacity), c.expected)
            << int(c.src) << " over " << int(c.dst) << " at " << int(c.opacity);
}

TEST(Blend, SurfaceBlendsEveryChannelAndStaysOpaque) {
    Surface dst(2, 1, CColor{0, 100, 255, 255});
    const Surface src(2, 1, CColor{255, 200, 0, 255});
    dst.blendFrom(src, CRect(1, 0, 2, 1), CPoint(0, 0), 128, dst.bounds());
    EXPECT_EQ(dst.pixel(0, 0), packPixel(CColor{0, 100, 255, 255}));
    EXPECT_EQ(dst.pixel(1, 0), 0xff80967fu); // 128, 150, 127
}

TEST(SurfaceCopy, ClipsToSurfaceSourceAndClip) {
    Surface src(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.row(y)[x] = packPixel(CColor{uint8_t(10 * x), uint8_t(10 * y), 1, 255});
    Surface dst(5, 5, kWhiteCColor);
    // Destination hangs over the top-left corner and the source starts at (1, 1).
    dst.copyFrom(src, CRect(-1, -1, 4, 4), CPoint(1, 1), dst.bounds());
    // dst (0, 0) takes src (2, 2); dst (1, 1) src (3, 3); dst (2, 2) would be src (4, 4): none.
    EXPECT_EQ(dst.colorAt(0, 0), (CColor{20, 20, 1, 255}));
    EXPECT_EQ(dst.colorAt(1, 1), (CColor{30, 30, 1, 255}));
    EXPECT_EQ(dst.colorAt(2, 2), kWhiteCColor);
    EXPECT_EQ(dst.colorAt(1, 0), (CColor{30, 20, 1, 255}));
    EXPECT_EQ(dst.takeDamage(), CRect(0, 0, 2, 2));

    Surface clipped(5, 5, kWhiteCColor);
    clipped.copyFrom(src, CRect(0, 0, 4, 4), CPoint(0, 0), CRect(1, 1, 2, 5));
    EXPECT_EQ(clipped.colorAt(0, 1), kWhiteCColor);
    EXPECT_EQ(clipped.colorAt(1, 3), (CColor{10, 30, 1, 255}));
    EXPECT_EQ(clipped.colorAt(2, 3), kWhiteCColor);
}

TEST(SurfaceCopy, EmptySourceAndOutsideAreasWriteNothing) {
    Surface dst(3, 3, kWhiteCColor);
    dst.copyFrom(Surface(), CRect(0, 0, 3, 3), CPoint(), dst.bounds());
    dst.copyFrom(Surface(2, 2), CRect(5, 5, 7, 7), CPoint(), dst.bounds());
    dst.blendFrom(Surface(2, 2), CRect(0, 0, 2, 2), CPoint(-2, 0), 255, dst.bounds());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dst.colorAt(x, y), kWhiteCColor);
    EXPECT_TRUE(dst.takeDamage().isEmpty());
}

TEST(SurfaceConstruction, NegativeOrZeroSizeIsEmpty) {
    EXPECT_TRUE(Surface(-3, 5).isEmpty());
    EXPECT_TRUE(Surface(4, 0).isEmpty());
    EXPECT_EQ(Surface(-3, 5).width(), 0);
}

} // namespace

// SPDX-License-Identifier: MIT
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr CColor kPaper{250, 240, 230, 255};

TEST(BitmapDraw, CopiesFromTheSourceOffsetIntoTheRectangle) {
    Surface target(20, 20, kPaper);
    CDrawContext context(&target, CPoint(), nullptr);
    CBitmap* bitmap = coordinateBitmap(8, 8);
    bitmap->draw(&context, CRect(5, 6, 9, 8), CPoint(2, 3));
    // (5, 6) shows bitmap (2, 3); the rectangle is 4 x 2.
    EXPECT_EQ(target.colorAt(5, 6), (CColor{2, 3, 200, 255}));
    EXPECT_EQ(target.colorAt(8, 7), (CColor{5, 4, 200, 255}));
    EXPECT_EQ(target.colorAt(9, 7), kPaper);
    EXPECT_EQ(target.colorAt(5, 8), kPaper);
    EXPECT_EQ(target.colorAt(4, 6), kPaper);
    bitmap->forget();
}

TEST(BitmapDraw, ClipsAtTheSurfaceEdgesAndTheBitmapsOwnSize) {
    Surface target(10, 10, kPaper);
    CDrawContext context(&target, CPoint(), nullptr);
    CBitmap* bitmap = coordinateBitmap(6, 6);
    bitmap->draw(&context, CRect(-3, 7, 30, 30)); // over the left and bottom edges
    EXPECT_EQ(target.colorAt(0, 7), (CColor{3, 0, 200, 255}));
    EXPECT_EQ(target.colorAt(2, 9), (CColor{5, 2, 200, 255}));
    EXPECT_EQ(target.colorAt(3, 9), kPaper); // past the bitmap's right edge
    EXPECT_EQ(target.colorAt(0, 6), kPaper);
    bitmap->forget();
}

TEST(BitmapDraw, ContextOriginMapsFrameCoordinates) {
    Surface target(10, 10, kPaper);
    CDrawContext context(&target, CPoint(100, 50), nullptr); // the surface shows (100, 50)...
    CBitmap* bitmap = solidBitmap(2, 2, kBlackCColor);
    bitmap->draw(&context, CRect(104, 53, 106, 55));
    EXPECT_EQ(target.colorAt(4, 3), kBlackCColor);
    EXPECT_EQ(target.colorAt(5, 4), kBlackCColor);
    EXPECT_EQ(target.colorAt(3, 3), kPaper);
    bitmap->forget();
}

TEST(BitmapDraw, AlphaBlendUsesOneConstantOpacity) {
    struct Case {
        uint8_t opacity;
        CColor expected;
    };
    // White (255, 255, 255) over (0, 100, 200).
    const Case cases[] = {{0, {0, 100, 200, 255}},
                          {1, {1, 101, 200, 255}},
                          {128, {128, 178, 228, 255}},
                          {254, {254, 254, 255, 255}},
                          {255, {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.opacity));
        Surface target(4, 4, CColor{0, 100, 200, 255});
        CDrawContext context(&target, CPoint(), nullptr);
        CBitmap* white = solidBitmap(2, 2, kWhiteCColor);
        white->drawAlphaBlend(&context, CRect(1, 1, 3, 3), CPoint(), c.opacity);
        EXPECT_EQ(target.colorAt(1, 1), c.expected);
        EXPECT_EQ(target.colorAt(2, 2), c.expected);
        EXPECT_EQ(target.colorAt(0, 0), (CColor{0, 100, 200, 255}));
        white->forget();
    }
}

TEST(BitmapDraw, AnEmptyBitmapDrawsNothing) {
    Surface target(4, 4, kPaper);
    CDrawContext context(&target, CPoint(), nullptr);
    CBitmap* empty = new CBitmap(Surface());
    empty->draw(&context, CRect(0, 0, 4, 4));
    empty->drawAlphaBlend(&context, CRect(0, 0, 4, 4), CPoint(), 255);
    EXPECT_TRUE(target.takeDamage().isEmpty());
    EXPECT_EQ(target.colorAt(0, 0), kPaper);
    empty->forget();
}

TEST(BitmapReferences, RememberAndForgetCount) {
    CBitmap* bitmap = solidBitmap(1, 1, kBlackCColor);
    EXPECT_EQ(bitmap->getNbReference(), 1);
    bitmap->remember();
    EXPECT_EQ(bitmap->getNbReference(), 2);
    bitmap->forget();
    EXPECT_EQ(bitmap->getNbReference(), 1);
    bitmap->forget(); // deleted here; LeakSanitizer checks both directions
}

TEST(Offscreen, FilledWithItsColourAndCopiedInOneBlock) {
    COffscreenContext offscreen(nullptr, 3, 2, kGreyCColor);
    EXPECT_EQ(offscreen.getSurface()->colorAt(2, 1), kGreyCColor);
    CBitmap* corner = solidBitmap(1, 1, kWhiteCColor);
    corner->drawAlphaBlend(&offscreen, CRect(0, 0, 3, 2), CPoint(), 255);
    Surface screen(10, 10, kPaper);
    CDrawContext context(&screen, CPoint(), nullptr);
    offscreen.copyFrom(&context, CRect(4, 5, 7, 7));
    EXPECT_EQ(screen.colorAt(4, 5), kWhiteCColor);
    EXPECT_EQ(screen.colorAt(5, 5), kGreyCColor);
    EXPECT_EQ(screen.colorAt(6, 6), kGreyCColor);
    EXPECT_EQ(screen.colorAt(7, 6), kPaper);
    EXPECT_EQ(screen.takeDamage(), CRect(4, 5, 7, 7));
    corner->forget();
}

} // namespace

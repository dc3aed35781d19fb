// SPDX-License-Identifier: MIT
// Plain values of the toolkit: rectangles, points, colours and the mouse-state bits.
#pragma once

#include <algorithm>
#include <cstdint>

struct CPoint {
    int h = 0;
    int v = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int h, int v) : h(h), v(v) {}
    constexpr bool operator==(const CPoint&) const = default;
};

// A rectangle in pixels; right and bottom are one past the last column and row.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int left, int top, int right, int bottom)
        : left(left), top(top), right(right), bottom(bottom) {}
    constexpr bool operator==(const CRect&) const = default;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }

    // Hit test for the mouse: the edges count as inside, right and bottom included.
    constexpr bool pointInside(const CPoint& p) const {
        return p.h >= left && p.h <= right && p.v >= top && p.v <= bottom;
    }
    constexpr CRect& offset(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    constexpr CRect intersection(const CRect& o) const {
        CRect r(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom));
        return r.isEmpty() ? CRect() : r;
    }
    constexpr bool overlaps(const CRect& o) const { return !intersection(o).isEmpty(); }
    // The smallest rectangle holding both; an empty rectangle adds nothing.
    constexpr CRect united(const CRect& o) const {
        if (isEmpty())
            return o;
        if (o.isEmpty())
            return *this;
        return CRect(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                     std::max(bottom, o.bottom));
    }
};

struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    constexpr bool operator==(const CColor&) const = default;
};

constexpr CColor kBlackCColor{0, 0, 0, 255};
constexpr CColor kGreyCColor{127, 127, 127, 255};
constexpr CColor kWhiteCColor{255, 255, 255, 255};

// Mouse buttons and modifier keys as CDrawContext::getMouseButtons reports them. Left and right
// are the buttons as the user sees them, after the system's swap setting.
enum CButtonState : long {
    kLButton = 1,
    kMButton = 2,
    kRButton = 4,
    kShift = 8,
    kControl = 16,
    kAlt = 32,
};

// SPDX-License-Identifier: MIT
#include "editor/ControlPlacement.h"

#include <algorithm>

std::optional<int> controlCoordinate(int64_t value) {
    if (value < -kMaxControlCoordinate || value > kMaxControlCoordinate)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<CRect> controlRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    // In 64 bits no sum of two 32-bit values overflows.
    const int64_t x2 = int64_t{x} + width;
    const int64_t y2 = int64_t{y} + height;
    const auto left = controlCoordinate(std::min<int64_t>(x, x2));
    const auto right = controlCoordinate(std::max<int64_t>(x, x2));
    const auto top = controlCoordinate(std::min<int64_t>(y, y2));
    const auto bottom = controlCoordinate(std::max<int64_t>(y, y2));
    if (!left || !right || !top || !bottom)
        return std::nullopt;
    return CRect(*left, *top, *right, *bottom);
}

// SPDX-License-Identifier: MIT
// Where the editor puts a control of the layout: a rectangle as large as its size bitmap, its
// top-left corner at the layout's position, and for a slider the range its handle's leading edge
// moves in. Positions come from the layout file and may be any 32-bit number; a control is placed
// only when its rectangle and its handle range lie within the toolkit's coordinates, so every sum
// the toolkit forms from them (a bitmap's size added, a frame offset) stays defined.
#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <optional>

// Far beyond any screen, and far enough inside the 32-bit range that adding a bitmap's size or a
// window offset to a coordinate cannot overflow.
constexpr int64_t kMaxControlCoordinate = int64_t{1} << 24;

// The rectangle left x, top y, right x + width, bottom y + height (a negative size ordered so
// that left <= right and top <= bottom); none when an edge lies outside the coordinates.
std::optional<CRect> controlRectangle(int32_t x, int32_t y, int32_t width, int32_t height);

// A coordinate computed from others, when it lies within the coordinates.
std::optional<int> controlCoordinate(int64_t value);

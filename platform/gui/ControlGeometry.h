// SPDX-License-Identifier: MIT
// The value <-> position maps of knobs and sliders, as pure functions of rectangles, sizes and
// pointer positions, so they can be checked without a window.
#pragma once

#include "platform/gui/GuiTypes.h"

// Knobs turn through 270 degrees: value 0 points down-left (225 degrees, counter-clockwise from
// the right), 0.5 straight up, 1 down-right (-45 degrees).
constexpr double kKnobStartAngle = 3.14159265358979323846 * 1.25;
constexpr double kKnobRange = 3.14159265358979323846 * 1.5;
// Distance kept between the handle and the knob's edge.
constexpr int kKnobHandleInset = 3;
// A linear drag over this many pixels covers the whole range; Shift divides the speed by ten.
constexpr int kKnobLinearRange = 200;
constexpr int kKnobFineFactor = 10;

// Where the handle bitmap's centre sits for value on a knob occupying size, for a handle of
// handleWidth x handleHeight: on the circle that keeps the handle kKnobHandleInset inside the
// smaller side, rounded to the nearest pixel.
CPoint knobHandleCentre(const CRect& size, float value, int handleWidth, int handleHeight);
// The value a circular drag gives for the pointer at where; inside the dead zone at the bottom
// the value snaps to the nearer end.
float knobValueAtAngle(const CRect& size, CPoint where);
// The value after a straight drag from start to now that began at startValue: moving right or
// up raises it, clamped to 0..1.
float knobLinearValue(float startValue, CPoint start, CPoint now, bool fine);

// Sliders place the handle's leading edge (top or left, frame coordinates) between minPos and
// maxPos. fromMax: value 0 sits at maxPos (kBottom, kRight styles), otherwise at minPos.
int sliderHandlePosition(float value, int minPos, int maxPos, bool fromMax);
// The inverse for a handle edge at position, clamped to 0..1; 0 when minPos equals maxPos.
float sliderValueAt(int position, int minPos, int maxPos, bool fromMax);

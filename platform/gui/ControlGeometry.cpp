// SPDX-License-Identifier: MIT
#include "platform/gui/ControlGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

float clampUnit(double v) {
    return float(std::clamp(v, 0.0, 1.0));
}

} // namespace

CPoint knobHandleCentre(const CRect& size, float value, int handleWidth, int handleHeight) {
    const double cx = size.left + size.width() / 2.0;
    const double cy = size.top + size.height() / 2.0;
    const double radius =
        std::max(0.0, std::min(size.width(), size.height()) / 2.0 -
                          std::max(handleWidth, handleHeight) / 2.0 - kKnobHandleInset);
    const double angle = kKnobStartAngle - std::clamp(double(value), 0.0, 1.0) * kKnobRange;
    return CPoint(int(std::lround(cx + radius * std::cos(angle))),
                  int(std::lround(cy - radius * std::sin(angle))));
}

float knobValueAtAngle(const CRect& size, CPoint where) {
    const double dx = where.h - (size.left + size.width() / 2.0);
    const double dy = (size.top + size.height() / 2.0) - where.v;
    double turn = kKnobStartAngle - std::atan2(dy, dx);
    if (turn < 0.0)
        turn += kTwoPi;
    if (turn <= kKnobRange)
        return clampUnit(turn / kKnobRange);
    // The dead zone at the bottom: the nearer end wins.
    return turn < (kKnobRange + kTwoPi) / 2.0 ? 1.0f : 0.0f;
}

float knobLinearValue(float startValue, CPoint start, CPoint now, bool fine) {
    const double pixels = (now.h - start.h) + (start.v - now.v);
    const double range = double(kKnobLinearRange) * (fine ? kKnobFineFactor : 1);
    return clampUnit(startValue + pixels / range);
}

int sliderHandlePosition(float value, int minPos, int maxPos, bool fromMax) {
    const double v = std::clamp(double(value), 0.0, 1.0);
    const double t = fromMax ? 1.0 - v : v;
    return minPos + int(std::lround(t * (maxPos - minPos)));
}

float sliderValueAt(int position, int minPos, int maxPos, bool fromMax) {
    if (maxPos == minPos)
        return 0.0f;
    const double t = std::clamp(double(position - minPos) / (maxPos - minPos), 0.0, 1.0);
    return float(fromMax ? 1.0 - t : t);
}

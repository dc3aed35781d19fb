// SPDX-License-Identifier: MIT
// A control port's value and the parameter's internal value, both ways, by LV2's rules on top of
// the parameter model's plain host values: a toggle port is on for any value above 0 (the LV2
// rule), and the engine acts only on exactly 0 and 1, so it gets exactly one of them; an
// enumeration port is rounded to the nearest entry and clamped to the entries; a continuous port
// is clamped to 0..1. A value that is not finite counts as 0.
#pragma once

#include "plugin/ParameterModel.h"

#include <algorithm>
#include <cmath>

namespace lv2values {

inline float internalOfPort(const ParameterModel& model, int32_t index, float port) {
    double plain = std::isfinite(port) ? double(port) : 0.0;
    switch (model.kind(index)) {
    case ParameterKind::Switch:
        plain = plain > 0.0 ? 1.0 : 0.0;
        break;
    case ParameterKind::Menu:
        plain = std::clamp(std::round(plain), 0.0, model.maxPlain(index));
        break;
    case ParameterKind::Continuous:
        plain = std::clamp(plain, 0.0, 1.0);
        break;
    }
    return model.internalOfPlain(index, plain);
}

inline float portOfInternal(const ParameterModel& model, int32_t index, float internal) {
    return static_cast<float>(model.plainOf(index, internal));
}

} // namespace lv2values

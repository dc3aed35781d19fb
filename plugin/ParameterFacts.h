// SPDX-License-Identifier: MIT
// The parameter facts a host needs without an instance (kestra-render, the test hosts, the LV2
// data generator): how many parameters there are and how a menu's entry is written as a
// parameter value. ParameterModel holds the rest; both agree by construction (ParameterModel.cpp
// checks it).
#pragma once

#include <cstdint>

inline constexpr int32_t kParameterCount = 10;
// Entry k of a menu parameter (Mode, Filter) is the value k / kMenuEntryScale.
inline constexpr float kMenuEntryScale = 128.0f;

constexpr float menuEntryParameterValue(int32_t entry) {
    return static_cast<float>(entry) / kMenuEntryScale;
}

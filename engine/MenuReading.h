// SPDX-License-Identifier: MIT
// How the engine reads its two menu controls, the repeat mode and the filter type. A menu's
// control value is the parameter value times 128, the index of its entry. Hosts store and send
// parameters rounded (six decimals is common: 1/128 arrives as 0.007812, which maps to
// 0.999936), so a control value within kMenuEntryTolerance of an entry's index counts as that
// entry. Every other value keeps the plain rule: the mode is its integer part, truncated toward
// zero; the filter type is the value itself, acting only when it is exactly an entry.
//
// The engine, the editor's menus and the parameter texts all read these controls through the
// functions below, so what a menu shows is what the engine plays.
#pragma once

#include <cmath>
#include <cstdint>

constexpr float kMenuEntryTolerance = 1.0f / 1000.0f;
// What the readers answer for a value that selects no entry and no mode.
constexpr int32_t kNoMenuEntry = -1;

constexpr int32_t kNumRepeatModes = 3; // beat divisions, fine divisions, pitched
constexpr int32_t kNumFilterTypes = 3; // off, low-pass, high-pass

// The control value of a menu of `entries` entries as the engine reads it: the entry's index
// when the value lies within kMenuEntryTolerance of one, the value itself otherwise.
inline float menuValue(float control, int32_t entries) {
    const double nearest = std::nearbyint(static_cast<double>(control));
    if (nearest >= 0.0 && nearest < entries &&
        std::fabs(static_cast<double>(control) - nearest) <= kMenuEntryTolerance)
        return static_cast<float>(nearest);
    return control;
}

// The repeat mode a control value selects: the integer part of its menu value, truncated toward
// zero. A value no integer holds (not a number, or huge) selects kNoMenuEntry, which the loops
// play as one-beat slices like any mode other than 0, 1 and 2.
inline int32_t repeatModeOf(float control) {
    const float value = menuValue(control, kNumRepeatModes);
    if (!(std::fabs(value) < 1e6f))
        return kNoMenuEntry;
    return static_cast<int32_t>(value);
}

// The filter type a control value selects: its menu value when that is a whole entry index (0
// off, 1 low-pass, 2 high-pass), kNoMenuEntry for any other value (which filters nothing).
inline int32_t filterTypeOf(float control) {
    const float value = menuValue(control, kNumFilterTypes);
    for (int32_t type = 0; type < kNumFilterTypes; ++type)
        if (value == static_cast<float>(type))
            return type;
    return kNoMenuEntry;
}

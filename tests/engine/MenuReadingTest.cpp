// SPDX-License-Identifier: MIT
// How the engine reads its menu controls: a value within 1/1000 of an entry is that entry; any
// other keeps the plain rule (the mode truncates, the filter type acts only on an entry).
#include "engine/MenuReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Control values as a host that keeps parameters as six-decimal text delivers parameter k/128:
// written with "%.6f", read back, times 128. offset moves the text by that many millionths.
float sixDecimalControl(int k, int offset = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", k / 128.0);
    return (std::strtof(text, nullptr) + float(offset) * 1e-6f) * 128.0f;
}

TEST(MenuReading, SixDecimalValuesSelectTheirEntry) {
    for (int k = 0; k < 3; ++k) {
        for (int offset : {-1, 0, 1}) {
            SCOPED_TRACE(testing::Message() << k << "/128 " << offset << "e-6");
            EXPECT_EQ(repeatModeOf(sixDecimalControl(k, offset)), k);
            EXPECT_EQ(filterTypeOf(sixDecimalControl(k, offset)), k);
            EXPECT_EQ(menuValue(sixDecimalControl(k, offset), kNumRepeatModes), float(k));
        }
    }
    EXPECT_EQ(sixDecimalControl(1), 0.007812f * 128.0f) << "the value LMMS sends";
}

TEST(MenuReading, OtherValuesKeepThePlainRule) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float control;
        int32_t mode;
        int32_t filter;
    } cases[] = {
        {0.0f, 0, 0},
        {1.0f, 1, 1},
        {2.0f, 2, 2},
        {0.999f, 1, 1}, // exactly 1/1000 below
        {0.998f, 0, kNoMenuEntry},
        {1.0009f, 1, 1},
        {1.536f, 1, kNoMenuEntry}, // 0.012 from a host: Fine plays, no filter
        {0.4992f, 0, kNoMenuEntry},
        {2.999936f, 2, kNoMenuEntry}, // 3 is no entry: truncated, no filter
        {3.0f, 3, kNoMenuEntry},
        {-0.5f, 0, kNoMenuEntry},
        {-0.9999f, 0, kNoMenuEntry}, // -1 is no entry either
        {-1.5f, -1, kNoMenuEntry},
        {1e7f, kNoMenuEntry, kNoMenuEntry},
        {nan, kNoMenuEntry, kNoMenuEntry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(repeatModeOf(c.control), c.mode);
        EXPECT_EQ(filterTypeOf(c.control), c.filter);
    }
}

} // namespace

// SPDX-License-Identifier: MIT
// Shared helpers for the engine tests: small signals.
#pragma once

#include <cstdint>
#include <vector>

// first, first + 1, ...: every sample tells where it was recorded (exact in float below 2^24).
inline std::vector<float> ramp(int32_t count, float first) {
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        samples[static_cast<std::size_t>(i)] = first + static_cast<float>(i);
    return samples;
}

// A deterministic full-scale noise from a 32-bit linear congruential generator.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed) {}
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / (1 << 23);
    }

private:
    uint32_t state;
};

// Shared helpers for the engine tests: scoped process-wide values and small signals.
#pragma once

#include "engine/HostValues.h"

#include <cstdint>
#include <vector>

// Sets the process-wide sample rate and tempo for one test and restores them afterwards.
class ScopedHostValues {
public:
    ScopedHostValues(int32_t sampleRate, float tempo)
        : savedRate(gSampleRate.load()), savedTempo(gTempo.load()) {
        gSampleRate.store(sampleRate);
        gTempo.store(tempo);
    }
    ~ScopedHostValues() {
        gSampleRate.store(savedRate);
        gTempo.store(savedTempo);
    }
    ScopedHostValues(const ScopedHostValues&) = delete;
    ScopedHostValues& operator=(const ScopedHostValues&) = delete;

private:
    int32_t savedRate;
    float savedTempo;
};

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

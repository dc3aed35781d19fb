// SPDX-License-Identifier: MIT
// EngineInputs: everything the engine reads from outside while it renders. Seven control values
// in control units (what the owner's controls map a parameter to), plus the sample rate and the
// tempo of the one instance the engine belongs to.
//
// Any thread may store a value; the engine loads it on the audio thread at the step that needs
// it. Each is a relaxed atomic: a single 32-bit load or store, without a data race, so a change
// from another thread is heard at the next render.
#pragma once

#include <atomic>
#include <cstdint>

enum class EngineInput : int {
    RepeatMode, // 0, 1: the two beat modes; 2: pitched mode
    Position,   // slice position 0..1
    Cutoff,     // filter cutoff control 0..1 (the pad's y)
    Repeat,     // the repeat switch: 1 on, 0 off
    Reverse,    // 1 plays the slice backwards
    FilterType, // 1 low-pass, 2 high-pass, anything else no filter
    Resonance,  // filter resonance 0..1
};
constexpr int kNumEngineInputs = 7;

constexpr int32_t kDefaultSampleRate = 44100;
constexpr float kDefaultTempo = 120.0f;

class EngineInputs {
public:
    EngineInputs() = default;
    EngineInputs(const EngineInputs&) = delete;
    EngineInputs& operator=(const EngineInputs&) = delete;

    void set(EngineInput input, float value) {
        values_[index(input)].store(value, std::memory_order_relaxed);
    }
    float get(EngineInput input) const {
        return values_[index(input)].load(std::memory_order_relaxed);
    }

    // Hz; the owner truncates the host's rate to an integer.
    void setSampleRate(int32_t rate) { sampleRate_.store(rate, std::memory_order_relaxed); }
    int32_t sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }

    // Beats per minute; the owner filters out tempos the engine cannot divide by.
    void setTempo(float tempo) { tempo_.store(tempo, std::memory_order_relaxed); }
    float tempo() const { return tempo_.load(std::memory_order_relaxed); }

private:
    static constexpr int index(EngineInput input) { return static_cast<int>(input); }

    std::atomic<float> values_[kNumEngineInputs] = {};
    std::atomic<int32_t> sampleRate_{kDefaultSampleRate};
    std::atomic<float> tempo_{kDefaultTempo};
};

static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<int32_t>::is_always_lock_free);

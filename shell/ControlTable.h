// The control table: 250 control descriptors, of which slots 0..9 are the host parameters.
// The engine reads slot values on the audio thread while the host and the editor write them on
// other threads, so the values are relaxed atomics.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int kNumControlSlots = 250;

// The slots the engine reads.
constexpr int kSlotRepeatMode = 0;
constexpr int kSlotPosition = 3;
constexpr int kSlotCutoff = 4;
constexpr int kSlotRepeat = 5;
constexpr int kSlotReverse = 6;
constexpr int kSlotFilterType = 7;
constexpr int kSlotResonance = 9;

struct ControlSlot {
    std::atomic<float> mappedValue{0.0f};
};

struct ControlTable {
    ControlSlot slots[kNumControlSlots];

    float mappedValue(int slot) const {
        return slots[slot].mappedValue.load(std::memory_order_relaxed);
    }
};

// SPDX-License-Identifier: MIT
#include "core/ControlTable.h"

#include "engine/MenuReading.h"

#include <cmath>
#include <cstring>

namespace {

template <std::size_t N> void copyCut(char (&field)[N], const char* text) {
    const std::size_t length = strnlen(text, N - 1);
    std::memcpy(field, text, length);
    field[length] = 0;
}

// The engine input a parameter slot feeds, if any.
bool engineInputOf(int32_t slot, EngineInput& input) {
    switch (slot) {
    case kSlotRepeatMode:
        input = EngineInput::RepeatMode;
        return true;
    case kSlotPosition:
        input = EngineInput::Position;
        return true;
    case kSlotCutoff:
        input = EngineInput::Cutoff;
        return true;
    case kSlotRepeat:
        input = EngineInput::Repeat;
        return true;
    case kSlotReverse:
        input = EngineInput::Reverse;
        return true;
    case kSlotFilterType:
        input = EngineInput::FilterType;
        return true;
    case kSlotResonance:
        input = EngineInput::Resonance;
        return true;
    default:
        return false;
    }
}

} // namespace

void ControlSlot::setValue(float value) {
    const float mapped = kind == kKindMenu ? value * kMenuScale : value;
    normalizedValue.store(value, std::memory_order_relaxed);
    mappedValue.store(mapped, std::memory_order_relaxed);
}

float ControlSlot::normalizedFromMapped(float mapped) const {
    return kind == kKindMenu ? mapped / kMenuScale : mapped;
}

void ControlSlot::setFromLayout(const char* newName, const char* newTypeName, int32_t newPage,
                                int32_t newX, int32_t newY, const char* newDescription,
                                int32_t newCc, float newMin, float newMax, bool randomFlag) {
    copyCut(typeName, newTypeName);
    copyCut(name, newName);
    if (newDescription)
        copyCut(description, newDescription);
    kind = std::strcmp(typeName, "Menu") == 0 ? kKindMenu : kKindPlain;
    page = newPage;
    x = newX;
    y = newY;
    cc = newCc;
    minValue = newMin;
    maxValue = newMax;
    noRandom = !randomFlag;
}

void ControlTable::setParameter(int32_t slot, float value) {
    if (slot < 0 || slot >= kNumParams)
        return;
    ControlSlot& target = slots[slot];
    target.setValue(value);
    EngineInput input;
    if (engineInputs && engineInputOf(slot, input))
        engineInputs->set(input, target.mapped());
    // Release: the editor that takes the mark sees the value stored above.
    changedParameters.fetch_or(1u << slot, std::memory_order_release);
}

void ControlTable::attachControl(int32_t slot, CControl* control) {
    if (slot >= 0 && slot < kNumControlSlots)
        slots[slot].attachedControl.store(control, std::memory_order_relaxed);
}

void ControlTable::detachControls() {
    for (ControlSlot& slot : slots)
        slot.attachedControl.store(nullptr, std::memory_order_relaxed);
}

float ControlTable::normalizedFromMapped(int32_t slot, float mapped) const {
    return slot >= 0 && slot < kNumParams ? slots[slot].normalizedFromMapped(mapped) : 0.0f;
}

int32_t menuEntryOf(int32_t slot, float mapped) {
    if (slot == kSlotRepeatMode)
        return repeatModeOf(mapped);
    if (slot == kSlotFilterType)
        return filterTypeOf(mapped);
    if (!(mapped > -0.5f && mapped < 1e6f))
        return kNoMenuEntry;
    return static_cast<int32_t>(std::lround(mapped));
}

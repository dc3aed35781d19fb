// SPDX-License-Identifier: MIT
// The control table: 250 control descriptors, of which slots 0..9 are the host parameters. A
// slot holds what the editor needs to build a control for it (type, page, position, free
// text), the parameter's name, the mapping between the parameter value (0..1) and control
// units, the current value in both forms and the editor control that currently shows it.
//
// A parameter change may come from any thread, the audio thread included, so the values are
// relaxed atomics (single 32-bit loads and stores without a data race). The change feeds the
// engine's inputs and marks the parameter; it never touches a control. The editor takes the
// marks on the user-interface thread at its idle and shows the marked values in the controls
// it attached, which only that thread reads or writes.
#pragma once

#include "engine/EngineInputs.h"

#include <atomic>
#include <cstdint>

class CControl;

constexpr int kNumControlSlots = 250;
// Slots 0..kNumParams - 1 are the host parameters.
constexpr int32_t kNumParams = 10;

// The parameter slots that feed the engine's inputs.
constexpr int kSlotRepeatMode = 0;
constexpr int kSlotPosition = 3;
constexpr int kSlotCutoff = 4;
constexpr int kSlotRepeat = 5;
constexpr int kSlotReverse = 6;
constexpr int kSlotFilterType = 7;
constexpr int kSlotResonance = 9;
// The other parameter slots: the editor's XY pad, and two that hold nothing.
constexpr int kSlotPad = 1;
constexpr int kSlotSpare1 = 2;
constexpr int kSlotSpare2 = 8;

// The value mapping of a slot: plain (control units are the parameter value) or menu (control
// units are the parameter value times kMenuScale, the menu entry's index).
constexpr int32_t kKindPlain = 0;
constexpr int32_t kKindMenu = 1;
constexpr float kMenuScale = 128.0f;

constexpr int kSlotNameSize = 32;
constexpr int kSlotTypeNameSize = 32;
constexpr int kSlotDescriptionSize = 128;

struct ControlSlot {
    ControlSlot() = default;

    ControlSlot(const ControlSlot&) = delete;
    ControlSlot& operator=(const ControlSlot&) = delete;

    // Takes a parameter value: stores it and its mapping to control units.
    void setValue(float value);
    // The parameter value of a control value: the inverse of the mapping in setValue.
    float normalizedFromMapped(float mapped) const;
    // Fills the descriptor from one layout record; the values are left as they are. The kind
    // becomes menu exactly for the type name "Menu". A null description leaves it unchanged.
    void setFromLayout(const char* newName, const char* newTypeName, int32_t newPage, int32_t newX,
                       int32_t newY, const char* newDescription, int32_t newCc, float newMin,
                       float newMax, bool randomFlag);

    float mapped() const { return mappedValue.load(std::memory_order_relaxed); }
    float normalized() const { return normalizedValue.load(std::memory_order_relaxed); }
    CControl* attached() const { return attachedControl.load(std::memory_order_relaxed); }

    int32_t kind = kKindPlain;
    char name[kSlotNameSize] = "Undefined";
    char typeName[kSlotTypeNameSize] = "None";
    char description[kSlotDescriptionSize] = "";
    std::atomic<float> mappedValue{0.0f};
    std::atomic<float> normalizedValue{0.0f};
    int32_t page = 0;
    int32_t cc = 0;
    int32_t x = 100;
    int32_t y = 100;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    bool noRandom = false;
    std::atomic<CControl*> attachedControl{nullptr}; // not owned; user-interface thread only
};

struct ControlTable {
    ControlSlot slots[kNumControlSlots];

    float mappedValue(int slot) const {
        return slots[slot].mappedValue.load(std::memory_order_relaxed);
    }

    // The engine inputs that parameter changes feed from now on; not owned.
    void feedEngine(EngineInputs* inputs) { engineInputs = inputs; }
    // Sets parameter slot (0..kNumParams - 1; any other is ignored) to a parameter value: the
    // slot takes it, the engine input it feeds gets the mapped value, and the parameter is
    // marked changed. Any thread; no lock, no wait.
    void setParameter(int32_t slot, float value);
    // The parameters marked since the last call, bit i for parameter i, and clears the marks.
    // The values of the marked slots are at least as new as the marks.
    uint32_t takeChangedParameters() {
        return changedParameters.exchange(0, std::memory_order_acquire);
    }

    // Remembers the control that shows a slot; an index outside 0..249 is ignored.
    // User-interface thread.
    void attachControl(int32_t slot, CControl* control);
    // Forgets every attached control (the editor is built or closes), so the caller may delete
    // them right afterwards. User-interface thread.
    void detachControls();
    // The parameter value of a control value for a parameter slot (0..9); 0 for any other.
    float normalizedFromMapped(int32_t slot, float mapped) const;

private:
    EngineInputs* engineInputs = nullptr;
    std::atomic<uint32_t> changedParameters{0};
};

static_assert(kNumParams <= 32, "one mark bit per parameter");

// The menu entry a control value of a menu slot selects: for the repeat mode and the filter type
// the one the engine plays (engine/MenuReading.h), for a menu the engine does not read the
// nearest; kNoMenuEntry when it selects none.
int32_t menuEntryOf(int32_t slot, float mapped);

static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<uint32_t>::is_always_lock_free);

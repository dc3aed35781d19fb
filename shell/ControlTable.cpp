#include "shell/ControlTable.h"

#include "engine/MenuReading.h"
#include "platform/gui/CControl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

template <std::size_t N> void copyCut(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

} // namespace

void ControlSlot::setValue(float value) {
    const float mapped = kind == kKindMenu ? value * kMenuScale : value;
    normalizedValue.store(value, std::memory_order_relaxed);
    mappedValue.store(mapped, std::memory_order_relaxed);
    // Sequentially consistent with detachControls: either it sees this writer and waits, or
    // this writer sees the detached (null) control.
    controlWriters.fetch_add(1, std::memory_order_seq_cst);
    if (CControl* control = attachedControl.load(std::memory_order_seq_cst))
        control->setValue(mapped);
    controlWriters.fetch_sub(1, std::memory_order_seq_cst);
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

void ControlTable::attachControl(int32_t slot, CControl* control) {
    if (slot >= 0 && slot < kNumControlSlots)
        // Release: a writer on another thread that sees the control sees it fully built.
        slots[slot].attachedControl.store(control, std::memory_order_release);
}

void ControlTable::detachControls() {
    for (ControlSlot& slot : slots) {
        slot.attachedControl.store(nullptr, std::memory_order_seq_cst);
        while (slot.controlWriters.load(std::memory_order_seq_cst) != 0)
            std::this_thread::yield();
    }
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

// The control table: 250 control descriptors, of which slots 0..9 are the host parameters. A
// slot holds what the editor needs to build a control for it (type, page, position, free
// text), the parameter's name, the mapping between the parameter value (0..1) and control
// units, the current value in both forms and the editor control that currently shows it.
//
// The engine reads slot values on the audio thread while the host and the editor write them on
// other threads, so the values (and the attached control) are relaxed atomics: single 32-bit
// loads and stores without a data race.
#pragma once

#include <atomic>
#include <cstdint>

class CControl;

constexpr int kNumControlSlots = 250;
// Slots 0..kNumParams - 1 are the host parameters.
constexpr int32_t kNumParams = 10;

// The slots the engine reads.
constexpr int kSlotRepeatMode = 0;
constexpr int kSlotPosition = 3;
constexpr int kSlotCutoff = 4;
constexpr int kSlotRepeat = 5;
constexpr int kSlotReverse = 6;
constexpr int kSlotFilterType = 7;
constexpr int kSlotResonance = 9;

// The value mapping of a slot: plain (control units are the parameter value) or menu (control
// units are the parameter value times kMenuScale, the menu entry's index).
constexpr int32_t kKindPlain = 0;
constexpr int32_t kKindMenu = 1;
constexpr float kMenuScale = 128.0f;

constexpr int kSlotNameSize = 32;
constexpr int kSlotTypeNameSize = 32;
constexpr int kSlotDescriptionSize = 128;

// Construction is header-only (the defaults below), so a reader of slot values, such as the
// engine, needs nothing but this header.
struct ControlSlot {
    ControlSlot() = default;

    ControlSlot(const ControlSlot&) = delete;
    ControlSlot& operator=(const ControlSlot&) = delete;

    // Takes a parameter value: stores it, maps it to control units and shows the mapped value
    // in the attached control, if any.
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
    std::atomic<CControl*> attachedControl{nullptr}; // not owned
    // setValue calls that may be writing into attachedControl right now (any thread).
    std::atomic<int32_t> controlWriters{0};
};

struct ControlTable {
    ControlSlot slots[kNumControlSlots];

    float mappedValue(int slot) const {
        return slots[slot].mappedValue.load(std::memory_order_relaxed);
    }

    // Remembers the control that shows a slot; an index outside 0..249 is ignored.
    void attachControl(int32_t slot, CControl* control);
    // Forgets every attached control (the editor is built or closes). Returns only once no
    // setValue on another thread is still writing into one of them, so the caller may delete
    // the controls right afterwards. It waits for a single float store at most; the writers
    // (the audio thread among them) never wait.
    void detachControls();
    // The parameter value of a control value for a parameter slot (0..9); 0 for any other.
    float normalizedFromMapped(int32_t slot, float mapped) const;
};

// The menu entry a control value of a menu slot selects: for the repeat mode and the filter type
// the one the engine plays (engine/MenuReading.h), for a menu the engine does not read the
// nearest; kNoMenuEntry when it selects none.
int32_t menuEntryOf(int32_t slot, float mapped);

static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<CControl*>::is_always_lock_free);

#include "shell/ParameterText.h"

#include "editor/RepeatEditor.h"
#include "engine/MenuReading.h"

#include <algorithm>
#include <cstdio>

namespace {

// The five-decimal numbers keep to the 8 bytes of a VST parameter text, as they always have.
constexpr std::size_t kNumberTextSize = 8;

void copyText(char* text, std::size_t size, const char* source) {
    std::snprintf(text, size, "%s", source);
}

} // namespace

void parameterDisplayText(const ControlSlot& slot, int32_t index, float value, char* text,
                          std::size_t size) {
    if (!text || size == 0)
        return;
    if (slot.kind == kKindMenu) {
        const int32_t entry = menuEntryOf(index, value * kMenuScale);
        text[0] = '\0';
        int32_t k = 0;
        forEachMenuEntry(slot.description, [&](const char* name) {
            if (k++ == entry)
                copyText(text, size, name);
        });
        return;
    }
    // The engine switches the repeat on at exactly 1 and off at exactly 0, and plays backwards
    // at exactly 1; a repeat value in between changes nothing and shows as the number it is.
    if (index == kSlotReverse) {
        copyText(text, size, value == 1.0f ? "On" : "Off");
        return;
    }
    if (index == kSlotRepeat && (value == 1.0f || value == 0.0f)) {
        copyText(text, size, value == 1.0f ? "On" : "Off");
        return;
    }
    std::snprintf(text, std::min(size, kNumberTextSize), "%.5f", static_cast<double>(value));
}

// SPDX-License-Identifier: MIT
#include "plugin/ParameterModel.h"

#include "plugin/ParameterFacts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static_assert(kParameterCount == kNumParams);
static_assert(kMenuEntryScale == kMenuScale);

namespace {

constexpr const char* kSwitchTexts[] = {"Off", "On"};
constexpr int kTextCapacity = 128;

// Shorter spellings of the words entry names use, for hosts that give a text 8 bytes.
struct Abbreviation {
    const char* word;
    const char* shorter;
};
constexpr Abbreviation kAbbreviations[] = {{"Low", "Lo"}, {"High", "Hi"}};

void copyText(char* destination, std::size_t size, const char* text) {
    if (destination && size > 0)
        std::snprintf(destination, size, "%s", text);
}

bool sameTextIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

// The text between leading and trailing spaces, copied; false when it does not fit.
bool trimmed(const char* text, char* out, std::size_t size) {
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    std::size_t length = std::strlen(text);
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1])))
        --length;
    if (length >= size)
        return false;
    std::memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

// A whole decimal number and nothing else.
bool readNumber(const char* text, double* value) {
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// text with each word of kAbbreviations replaced by its shorter spelling.
void abbreviate(const char* text, char* out, std::size_t size) {
    std::size_t used = 0;
    while (*text && used + 1 < size) {
        bool replaced = false;
        for (const Abbreviation& a : kAbbreviations) {
            const std::size_t length = std::strlen(a.word);
            if (std::strncmp(text, a.word, length) == 0) {
                const std::size_t shorter = std::min(std::strlen(a.shorter), size - 1 - used);
                std::memcpy(out + used, a.shorter, shorter);
                used += shorter;
                text += length;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out[used++] = *text++;
    }
    out[used] = '\0';
}

} // namespace

int32_t ParameterModel::stepCount(int32_t index) const {
    switch (kind(index)) {
    case ParameterKind::Switch:
        return 1;
    case ParameterKind::Menu:
        return std::max(entryCount(index) - 1, 0);
    case ParameterKind::Continuous:
        break;
    }
    return 0;
}

ParameterFlags ParameterModel::flags(int32_t index) const {
    // The spare slots hold nothing a user sets; the pad is played in the editor, and automating
    // it is kept for hosts that record the editor's gestures.
    if (index == kSlotSpare1 || index == kSlotSpare2)
        return {false, true, true, false};
    if (index == kSlotPad)
        return {true, false, false, false};
    return {true, false, false, true};
}

float ParameterModel::defaultValue(int32_t) const {
    return 0.0f; // a fresh program holds 0 in every parameter
}

void ParameterModel::name(int32_t index, char* text, std::size_t size) const {
    instance_.parameterName(index, text, size);
}

void ParameterModel::unit(int32_t index, char* text, std::size_t size) const {
    instance_.parameterLabel(index, text, size);
}

bool ParameterModel::entryName(int32_t index, int32_t entry, char* text, std::size_t size) const {
    return instance_.menuEntryName(index, entry, text, size);
}

double ParameterModel::maxPlain(int32_t index) const {
    return kind(index) == ParameterKind::Menu ? std::max(stepCount(index), 1) : 1.0;
}

// The entry a menu's internal value plays; a value that plays none is shown as the nearest end.
int32_t ParameterModel::entryOf(int32_t index, float internal) const {
    const int32_t entry = menuEntryOf(index, internal * kMenuScale);
    return entry < 0 ? 0 : std::min(entry, stepCount(index));
}

double ParameterModel::plainOf(int32_t index, float internal) const {
    switch (kind(index)) {
    case ParameterKind::Switch:
        return internal == 1.0f ? 1.0 : 0.0;
    case ParameterKind::Menu:
        return entryOf(index, internal);
    case ParameterKind::Continuous:
        break;
    }
    return std::clamp(finiteOrZero(internal), 0.0, 1.0);
}

float ParameterModel::internalOfPlain(int32_t index, double plain) const {
    plain = std::clamp(finiteOrZero(plain), 0.0, maxPlain(index));
    switch (kind(index)) {
    case ParameterKind::Switch:
        return plain >= 0.5 ? 1.0f : 0.0f;
    case ParameterKind::Menu:
        return RepeatInstance::menuEntryValue(
            std::min(static_cast<int32_t>(std::floor(plain + 0.5)), stepCount(index)));
    case ParameterKind::Continuous:
        break;
    }
    return static_cast<float>(plain);
}

double ParameterModel::normalizedOf(int32_t index, float internal) const {
    const int32_t steps = stepCount(index);
    const double plain = plainOf(index, internal);
    return steps > 1 ? plain / steps : plain;
}

float ParameterModel::internalOfNormalized(int32_t index, double normalized) const {
    const int32_t steps = stepCount(index);
    normalized = std::clamp(finiteOrZero(normalized), 0.0, 1.0);
    return internalOfPlain(index, steps > 1 ? normalized * steps : normalized);
}

void ParameterModel::text(int32_t index, float internal, char* text, std::size_t size) const {
    if (!text || size == 0 || !isParameter(index))
        return;
    char full[kTextCapacity] = "";
    switch (kind(index)) {
    case ParameterKind::Menu:
        // The entry the engine plays; nothing for a value that plays none.
        if (!entryName(index, menuEntryOf(index, internal * kMenuScale), full, sizeof full))
            full[0] = '\0';
        break;
    case ParameterKind::Switch:
        // The engine switches the repeat on at exactly 1 and off at exactly 0 (a value in
        // between changes nothing and shows as its number), and plays backwards only at 1.
        if (internal == 1.0f || internal == 0.0f || index == kSlotReverse)
            copyText(full, sizeof full, kSwitchTexts[internal == 1.0f ? 1 : 0]);
        else
            std::snprintf(full, sizeof full, "%.5f", static_cast<double>(internal));
        break;
    case ParameterKind::Continuous:
        std::snprintf(full, sizeof full, "%.5f", static_cast<double>(internal));
        break;
    }
    if (std::strlen(full) < size || kind(index) != ParameterKind::Menu)
        copyText(text, size, full);
    else
        abbreviate(full, text, size);
}

TextReading ParameterModel::read(int32_t index, const char* given, float* internal) const {
    if (!isParameter(index))
        return TextReading::NoParameter;
    char text[kTextCapacity];
    if (!given || !internal || !trimmed(given, text, sizeof text))
        return TextReading::NotAValue;
    if (text[0] == '\0')
        return TextReading::Empty;

    // Names: exact first, then in any case.
    const int32_t names = kind(index) == ParameterKind::Menu     ? entryCount(index)
                          : kind(index) == ParameterKind::Switch ? 2
                                                                 : 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t k = 0; k < names; ++k) {
            char name[kTextCapacity] = "";
            if (kind(index) == ParameterKind::Menu)
                entryName(index, k, name, sizeof name);
            else
                copyText(name, sizeof name, kSwitchTexts[k]);
            if (pass == 0 ? std::strcmp(text, name) == 0 : sameTextIgnoringCase(text, name)) {
                *internal = internalOfPlain(index, k);
                return TextReading::Read;
            }
        }
    }

    double number = 0.0;
    if (!readNumber(text, &number))
        return TextReading::NotAValue;
    if (kind(index) == ParameterKind::Continuous) {
        *internal = static_cast<float>(std::clamp(number, 0.0, 1.0));
        return TextReading::Read;
    }
    // A menu's entry index or a switch's position: whole numbers within range only.
    if (number != std::floor(number) || number < 0.0 || number > maxPlain(index))
        return TextReading::OutOfRange;
    *internal = internalOfPlain(index, number);
    return TextReading::Read;
}

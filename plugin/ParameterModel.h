// SPDX-License-Identifier: MIT
// ParameterModel: what each of the ten parameters is to a host, decided once for every format.
//
// Three kinds of value meet here:
// - the internal value, the VST 2 parameter value the instance stores and the engine reads
//   (0..1; a menu's entry k is k / 128; a switch acts at exactly 0 and 1);
// - the plain host value of CLAP and LV2: a continuous parameter's own 0..1, a switch's 0 or 1,
//   a menu's entry index 0..entries - 1;
// - the normalised host value of VST 3: the plain value divided by the step count.
// A menu's internal value is read by the rule the engine plays it by (engine/MenuReading.h), so
// a host's rounded 0.007812 is entry 1 in every format's value, text and display. A host value
// between two steps goes to the nearer one (halfway goes up), as VST 3 rounds discrete values.
//
// Texts follow one rule both ways: a menu shows its entry name, a switch On or Off, anything
// else its value with five decimals. A text is read as an exact name, then a name in any case,
// then a number (a menu's entry index, a switch's 0 or 1, a continuous parameter's value),
// with spaces around it allowed and nothing else.
//
// The names, kinds and menu entries come from the instance's layout, so a model belongs to one
// instance; it only reads it. Every call is safe from any thread.
#pragma once

#include "core/RepeatInstance.h"

#include <cstddef>
#include <cstdint>

struct ParameterFlags {
    bool automatable; // offered to hosts as an automation lane
    bool hidden;      // not shown to the user by hosts (the spare slots)
    bool readOnly;    // hosts do not set it
    bool onGui;       // belongs on a host's generic editor (the pad is the editor's own)
};

// Why a text did not become a value.
enum class TextReading {
    Read,
    Empty,       // nothing but spaces
    NotAValue,   // neither a name the parameter shows nor a whole number
    OutOfRange,  // a number no entry or switch position has
    NoParameter, // the index is not a parameter
};

class ParameterModel {
public:
    explicit ParameterModel(const RepeatInstance& instance) : instance_(instance) {}

    static constexpr int32_t count() { return kNumParams; }
    static constexpr bool isParameter(int32_t index) { return index >= 0 && index < kNumParams; }

    ParameterKind kind(int32_t index) const { return instance_.parameterKind(index); }
    // Steps between the lowest and highest host value: 0 for a continuous parameter, 1 for a
    // switch, entries - 1 for a menu.
    int32_t stepCount(int32_t index) const;
    ParameterFlags flags(int32_t index) const;
    // The internal value of a fresh instance (program 0's).
    float defaultValue(int32_t index) const;
    // The layout's name, the unit text, a menu entry's name (false for an entry it lacks).
    void name(int32_t index, char* text, std::size_t size) const;
    void unit(int32_t index, char* text, std::size_t size) const;
    int32_t entryCount(int32_t index) const { return instance_.menuEntryCount(index); }
    bool entryName(int32_t index, int32_t entry, char* text, std::size_t size) const;

    // Internal <-> plain host value (CLAP, LV2). A value that is not finite counts as 0.
    double plainOf(int32_t index, float internal) const;
    float internalOfPlain(int32_t index, double plain) const;
    // Internal <-> normalised host value (VST 3).
    double normalizedOf(int32_t index, float internal) const;
    float internalOfNormalized(int32_t index, double normalized) const;
    // The highest plain value (1, or entries - 1 for a menu).
    double maxPlain(int32_t index) const;

    // The text of an internal value, cut to size - 1 characters. A text that does not fit is
    // first shortened the way a person would ("Low-pass" reads "Lo-pass" in 8 bytes).
    void text(int32_t index, float internal, char* text, std::size_t size) const;
    // The internal value a text names.
    TextReading read(int32_t index, const char* text, float* internal) const;

private:
    int32_t entryOf(int32_t index, float internal) const;

    const RepeatInstance& instance_;
};

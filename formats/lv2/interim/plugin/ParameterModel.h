// SPDX-License-Identifier: MIT
// Interim stand-in (formats/lv2/interim/README.md).
#pragma once

#include "core/RepeatInstance.h"

struct ParameterFlags {
    bool automatable;
    bool hidden;
    bool readOnly;
    bool onGui;
};

class ParameterModel {
public:
    explicit ParameterModel(const RepeatInstance& instance) : instance_(instance) {}
    static constexpr int32_t count() { return kNumParams; }
    ParameterKind kind(int32_t index) const { return instance_.parameterKind(index); }
    ParameterFlags flags(int32_t index) const;
    float defaultValue(int32_t) const { return 0.0f; }
    void name(int32_t index, char* text, std::size_t size) const {
        instance_.parameterName(index, text, size);
    }
    int32_t entryCount(int32_t index) const { return instance_.menuEntryCount(index); }
    bool entryName(int32_t index, int32_t entry, char* text, std::size_t size) const {
        return instance_.menuEntryName(index, entry, text, size);
    }
    double plainOf(int32_t index, float internal) const;
    float internalOfPlain(int32_t index, double plain) const;
    double maxPlain(int32_t index) const;

private:
    const RepeatInstance& instance_;
};

// SPDX-License-Identifier: MIT
#include "formats/clap/ClapParameters.h"

#include "core/RepeatInstance.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void copyText(char* destination, const char* text, std::size_t capacity) {
    std::snprintf(destination, capacity, "%s", text);
}

bool sameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

// A whole number or decimal, nothing else on the line but spaces.
bool parseNumber(const char* text, double* value) {
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text || !std::isfinite(parsed))
        return false;
    while (std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end)
        return false;
    *value = parsed;
    return true;
}

constexpr const char* kSwitchTexts[] = {"Off", "On"};

} // namespace

uint32_t ClapParameters::count() {
    return kNumParams;
}

bool ClapParameters::isParameter(clap::Id id) {
    return id < static_cast<clap::Id>(kNumParams);
}

double ClapParameters::maxHostValue(clap::Id id) const {
    switch (instance.parameterKind(static_cast<int32_t>(id))) {
    case ParameterKind::Switch:
        return 1.0;
    case ParameterKind::Menu:
        return std::max(instance.menuEntryCount(static_cast<int32_t>(id)) - 1, 0);
    case ParameterKind::Continuous:
        break;
    }
    return 1.0;
}

bool ClapParameters::info(uint32_t index, clap::ParamInfo* info) const {
    if (!isParameter(index) || !info)
        return false;
    const auto parameter = static_cast<int32_t>(index);
    *info = clap::ParamInfo{};
    info->id = index;
    info->flags = clap::kParamIsAutomatable;
    if (instance.parameterKind(parameter) == ParameterKind::Switch)
        info->flags |= clap::kParamIsStepped;
    if (instance.parameterKind(parameter) == ParameterKind::Menu)
        info->flags |= clap::kParamIsStepped | clap::kParamIsEnum;
    instance.parameterName(parameter, info->name, sizeof info->name);
    info->minValue = 0.0;
    info->maxValue = maxHostValue(index);
    info->defaultValue = hostValueOf(index, 0.0f);
    return true;
}

double ClapParameters::hostValue(clap::Id id) const {
    return hostValueOf(id, instance.parameter(static_cast<int32_t>(id)));
}

double ClapParameters::hostValueOf(clap::Id id, float value) const {
    const auto parameter = static_cast<int32_t>(id);
    switch (instance.parameterKind(parameter)) {
    case ParameterKind::Switch:
        return value == 1.0f ? 1.0 : 0.0;
    case ParameterKind::Menu: {
        const int32_t entries = instance.menuEntryCount(parameter);
        for (int32_t k = entries - 1; k > 0; --k) {
            if (value >= instance.menuEntryValue(k))
                return k;
        }
        return 0.0;
    }
    case ParameterKind::Continuous:
        break;
    }
    return std::isfinite(value) ? std::clamp(static_cast<double>(value), 0.0, 1.0) : 0.0;
}

float ClapParameters::instanceValue(clap::Id id, double hostValue) const {
    const auto parameter = static_cast<int32_t>(id);
    if (!std::isfinite(hostValue))
        hostValue = 0.0;
    hostValue = std::clamp(hostValue, 0.0, maxHostValue(id));
    switch (instance.parameterKind(parameter)) {
    case ParameterKind::Switch:
        return std::trunc(hostValue) >= 1.0 ? 1.0f : 0.0f;
    case ParameterKind::Menu:
        return instance.menuEntryValue(static_cast<int32_t>(hostValue));
    case ParameterKind::Continuous:
        break;
    }
    return static_cast<float>(hostValue);
}

bool ClapParameters::text(clap::Id id, double hostValue, char* text, uint32_t capacity) const {
    if (!isParameter(id) || !text || capacity == 0)
        return false;
    const auto parameter = static_cast<int32_t>(id);
    const float value = instanceValue(id, hostValue);
    switch (instance.parameterKind(parameter)) {
    case ParameterKind::Switch:
        copyText(text, kSwitchTexts[value == 1.0f ? 1 : 0], capacity);
        return true;
    case ParameterKind::Menu:
        instance.menuEntryName(parameter, static_cast<int32_t>(hostValueOf(id, value)), text,
                               capacity);
        return true;
    case ParameterKind::Continuous:
        break;
    }
    // The VST 2 display of the same value: five decimals.
    std::snprintf(text, capacity, "%.5f", static_cast<double>(value));
    return true;
}

bool ClapParameters::parse(clap::Id id, const char* text, double* hostValue) const {
    if (!isParameter(id) || !text || !hostValue)
        return false;
    const auto parameter = static_cast<int32_t>(id);
    double number = 0.0;
    switch (instance.parameterKind(parameter)) {
    case ParameterKind::Switch:
        for (int k = 0; k < 2; ++k) {
            if (sameText(text, kSwitchTexts[k])) {
                *hostValue = k;
                return true;
            }
        }
        break;
    case ParameterKind::Menu: {
        char name[clap::kNameSize];
        for (int32_t k = 0; k < instance.menuEntryCount(parameter); ++k) {
            instance.menuEntryName(parameter, k, name, sizeof name);
            if (sameText(text, name)) {
                *hostValue = k;
                return true;
            }
        }
        break;
    }
    case ParameterKind::Continuous:
        break;
    }
    if (!parseNumber(text, &number))
        return false;
    *hostValue = std::clamp(number, 0.0, maxHostValue(id));
    return true;
}

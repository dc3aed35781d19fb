// SPDX-License-Identifier: MIT
#include "formats/clap/ClapParameters.h"

namespace {

int32_t indexOf(clap::Id id) {
    return static_cast<int32_t>(id);
}

} // namespace

bool ClapParameters::info(uint32_t index, clap::ParamInfo* info) const {
    if (!isParameter(index) || !info)
        return false;
    const int32_t parameter = indexOf(index);
    const ParameterFlags flags = model.flags(parameter);
    *info = clap::ParamInfo{};
    info->id = index;
    if (flags.automatable)
        info->flags |= clap::kParamIsAutomatable;
    if (flags.hidden)
        info->flags |= clap::kParamIsHidden;
    if (flags.readOnly)
        info->flags |= clap::kParamIsReadonly;
    if (model.kind(parameter) != ParameterKind::Continuous)
        info->flags |= clap::kParamIsStepped;
    if (model.kind(parameter) == ParameterKind::Menu)
        info->flags |= clap::kParamIsEnum;
    model.name(parameter, info->name, sizeof info->name);
    info->minValue = 0.0;
    info->maxValue = model.maxPlain(parameter);
    info->defaultValue = model.plainOf(parameter, model.defaultValue(parameter));
    return true;
}

double ClapParameters::hostValueOf(clap::Id id, float value) const {
    return model.plainOf(indexOf(id), value);
}

float ClapParameters::instanceValue(clap::Id id, double hostValue) const {
    return model.internalOfPlain(indexOf(id), hostValue);
}

bool ClapParameters::text(clap::Id id, double hostValue, char* text, uint32_t capacity) const {
    if (!isParameter(id) || !text || capacity == 0)
        return false;
    model.text(indexOf(id), instanceValue(id, hostValue), text, capacity);
    return true;
}

bool ClapParameters::parse(clap::Id id, const char* text, double* hostValue) const {
    float value = 0.0f;
    if (!isParameter(id) || !hostValue ||
        model.read(indexOf(id), text, &value) != TextReading::Read)
        return false;
    *hostValue = hostValueOf(id, value);
    return true;
}

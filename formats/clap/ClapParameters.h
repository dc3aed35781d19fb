// SPDX-License-Identifier: MIT
// Kestra's ten parameters as a CLAP host sees them: the plug-in layer's parameter model in
// CLAP's records. Parameter ids are the parameter indices 0..9, so they never change; host
// values are the model's plain values (a switch 0 or 1, a menu its entry number).
#pragma once

#include "platform/clap/ClapExtensions.h"
#include "plugin/ParameterModel.h"

class ClapParameters {
public:
    explicit ClapParameters(const ParameterModel& model) : model(model) {}

    static uint32_t count() { return ParameterModel::count(); }
    static bool isParameter(clap::Id id) { return id < count(); }

    bool info(uint32_t index, clap::ParamInfo* info) const;
    // The host value of an internal value, and the internal value of a host value.
    double hostValueOf(clap::Id id, float value) const;
    float instanceValue(clap::Id id, double hostValue) const;
    bool text(clap::Id id, double hostValue, char* text, uint32_t capacity) const;
    bool parse(clap::Id id, const char* text, double* hostValue) const;

private:
    const ParameterModel& model;
};

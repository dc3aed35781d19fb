// SPDX-License-Identifier: MIT
// Kestra's ten parameters as a CLAP host sees them. Parameter ids are the parameter indices
// 0..9, so they never change. A continuous parameter's host value is the instance's own value
// (0..1); a switch is stepped 0 (off) or 1 (on); a menu (Mode, Filter) is a stepped enumeration
// whose host value is the entry number, mapped to the same instance value as the VST 2 menu
// entry (k / 128). Host values outside the range are clamped, stepped ones truncated first.
#pragma once

#include "platform/clap/ClapExtensions.h"

class RepeatInstance;

class ClapParameters {
public:
    explicit ClapParameters(RepeatInstance& instance) : instance(instance) {}

    static uint32_t count();
    static bool isParameter(clap::Id id);

    bool info(uint32_t index, clap::ParamInfo* info) const;
    // The host value of the instance's current value.
    double hostValue(clap::Id id) const;
    // The host value that the instance value stands for (switches: off below 1, the engine's
    // "on"; menus: the entry the value selects).
    double hostValueOf(clap::Id id, float value) const;
    // The instance value for a host value.
    float instanceValue(clap::Id id, double hostValue) const;
    bool text(clap::Id id, double hostValue, char* text, uint32_t capacity) const;
    bool parse(clap::Id id, const char* text, double* hostValue) const;

private:
    double maxHostValue(clap::Id id) const;

    RepeatInstance& instance;
};

// SPDX-License-Identifier: MIT
// What a host's plug-in scanner shows about an effect: identity, parameters, programs, pins,
// flags and canDo answers, as text for --info.
#pragma once

#include "host/PluginHost.h"

#include <string>

std::string describePlugin(PluginHost& host);

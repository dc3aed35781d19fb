// SPDX-License-Identifier: MIT
// Compiled with the plug-in layer's include roots alone (without its editor): its headers and
// the core's below it are found.
#include "plugin/HostEvents.h"
#include "plugin/ParameterModel.h"
#include "plugin/StateCodec.h"

int layeringProbePluginAlone() {
    return ParameterModel::count();
}

// SPDX-License-Identifier: MIT
// Compiled with the plug-in layer's include roots alone: a format, a layer above it, must not be
// found.
#include "formats/clap/ClapPlugin.h"
#include "plugin/PluginInstance.h"

int layeringProbePluginReachesUp() {
    return 0;
}

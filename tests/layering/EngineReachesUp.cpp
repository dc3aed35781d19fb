// SPDX-License-Identifier: MIT
// Compiled with the engine's include roots alone: a header of the core, a layer above the engine,
// must not be found.
#include "core/ControlTable.h"
#include "engine/RepeatEngine.h"

int layeringProbeEngineReachesUp() {
    return kNumParams;
}

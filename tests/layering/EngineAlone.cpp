// SPDX-License-Identifier: MIT
// Compiled with the engine's include roots alone: the engine's own headers are found.
#include "engine/RepeatEngine.h"

int layeringProbeEngineAlone() {
    return kNumEngineInputs;
}

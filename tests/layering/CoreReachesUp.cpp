// SPDX-License-Identifier: MIT
// Compiled with the core's include roots alone: the editor, a layer above the core, must not be
// found.
#include "core/RepeatInstance.h"
#include "editor/RepeatEditor.h"

int layeringProbeCoreReachesUp() {
    return kEditorWidth;
}

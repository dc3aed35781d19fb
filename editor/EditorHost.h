// SPDX-License-Identifier: MIT
// EditorHost: how the instance's editor reaches the host that shows it. A plug-in format layer
// implements it and hands it to the instance (RepeatInstance::setEditorHost); every call comes
// on the host's user-interface thread, from inside the instance's editor calls.
#pragma once

#include <cstdint>

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // The user starts changing parameter index (a press on its control).
    virtual void beginEdit(int32_t index) = 0;
    // The user set parameter index to value (0..1). The format layer applies the value to the
    // instance (RepeatInstance::setParameter) and reports it to the host as automation.
    virtual void performEdit(int32_t index, float value) = 0;
    // The user stopped changing parameter index (the release of the press).
    virtual void endEdit(int32_t index) = 0;
    // Called on every idle pass the editor makes while a control holds the user-interface
    // thread (a mouse drag), so the host can run its own idle work. Does nothing by default.
    virtual void hostIdle() {}
};

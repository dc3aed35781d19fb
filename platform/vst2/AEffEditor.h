// SPDX-License-Identifier: MIT
// The editor side of the VST 2 interface: what the dispatcher's editor opcodes reach.
#pragma once

#include "platform/vst2/VstAbi.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect);
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // effEditGetRect: points *rect at the editor's size; true when there is one.
    virtual bool getRect(ERect** rect);
    // effEditOpen: builds the window inside the host's parent (HWND or X11 Window id).
    virtual bool open(void* parentWindow);
    // effEditClose.
    virtual void close();
    // effEditIdle: periodic user-interface work while open.
    virtual void idle() {}

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};

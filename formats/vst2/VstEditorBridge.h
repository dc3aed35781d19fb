// SPDX-License-Identifier: MIT
// VstEditorBridge: the instance's editor as a VST 2 host sees it. The effect base hands it the
// editor opcodes (size, open, idle, close), which it passes to the instance; as the instance's
// EditorHost it turns the editor's edits into the host's automation calls.
//
// The effect base deletes the bridge after the rest of the effect (the instance included) is
// gone, so the destructor touches neither.
#pragma once

#include "core/EditorHost.h"
#include "core/RepeatInstance.h"
#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/AudioEffectX.h"

class VstEditorBridge : public AEffEditor, public EditorHost {
public:
    // Registers itself as the effect's editor.
    VstEditorBridge(AudioEffectX* effect, RepeatInstance& instance);

    bool getRect(ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;

    // EditorHost: audioMasterBeginEdit, audioMasterAutomate (through setParameterAutomated,
    // which applies the value first), audioMasterEndEdit and audioMasterIdle.
    void beginEdit(int32_t index) override;
    void performEdit(int32_t index, float value) override;
    void endEdit(int32_t index) override;
    void hostIdle() override;

private:
    AudioEffectX& host;
    RepeatInstance& instance;
    ERect rect{};
};

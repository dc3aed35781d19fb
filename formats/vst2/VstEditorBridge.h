// SPDX-License-Identifier: MIT
// VstEditorBridge: the instance's editor as a VST 2 host sees it. The effect base hands it the
// editor opcodes (size, open, idle, close), which it passes to the instance; as the instance's
// EditSink it turns the editor's gestures into the host's automation calls.
//
// The effect base deletes the bridge after the rest of the effect (the instance included) is
// gone, so the destructor touches neither.
#pragma once

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/AudioEffectX.h"
#include "plugin/PluginEditor.h"

class VstEditorBridge : public AEffEditor, public EditSink {
public:
    // Registers itself as the effect's editor.
    VstEditorBridge(AudioEffectX* effect, PluginEditor& editor);

    bool getRect(ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;

    // EditSink: audioMasterBeginEdit, audioMasterAutomate (through setParameterAutomated),
    // audioMasterEndEdit and audioMasterIdle.
    void beginGesture(int32_t index) override;
    void changeValue(int32_t index, float value) override;
    void endGesture(int32_t index) override;
    void hostIdle() override;

private:
    AudioEffectX& host;
    PluginEditor& editor;
    ERect rect{};
};

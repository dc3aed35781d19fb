// SPDX-License-Identifier: MIT
#include "formats/vst2/VstEditorBridge.h"

VstEditorBridge::VstEditorBridge(AudioEffectX* effect, PluginEditor& editor)
    : AEffEditor(effect), host(*effect), editor(editor) {
    const EditorSize size = PluginEditor::editorSize();
    rect.right = static_cast<int16_t>(size.width);
    rect.bottom = static_cast<int16_t>(size.height);
}

bool VstEditorBridge::getRect(ERect** answer) {
    if (!answer)
        return false;
    *answer = &rect;
    return true;
}

bool VstEditorBridge::open(void* parentWindow) {
    AEffEditor::open(parentWindow);
    return editor.openEditor(parentWindow);
}

void VstEditorBridge::close() {
    editor.closeEditor();
    AEffEditor::close();
}

void VstEditorBridge::idle() {
    editor.idleEditor();
}

void VstEditorBridge::beginGesture(int32_t index) {
    host.beginEdit(index);
}

void VstEditorBridge::changeValue(int32_t index, float value) {
    host.setParameterAutomated(index, value);
}

void VstEditorBridge::endGesture(int32_t index) {
    host.endEdit(index);
}

void VstEditorBridge::hostIdle() {
    host.masterIdle();
}

// SPDX-License-Identifier: MIT
#include "formats/vst2/VstEditorBridge.h"

VstEditorBridge::VstEditorBridge(AudioEffectX* effect, PluginInstance& instance)
    : AEffEditor(effect), host(*effect), instance(instance) {
    const EditorSize size = PluginInstance::editorSize();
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
    return instance.openEditor(parentWindow);
}

void VstEditorBridge::close() {
    instance.closeEditor();
    AEffEditor::close();
}

void VstEditorBridge::idle() {
    instance.idleEditor();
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

// SPDX-License-Identifier: MIT
#include "platform/vst2/AEffEditor.h"

#include "platform/vst2/AudioEffect.h"

AEffEditor::AEffEditor(AudioEffect* effect) : effect(effect) {
    if (effect)
        effect->setEditor(this);
}

bool AEffEditor::getRect(ERect** rect) {
    *rect = nullptr;
    return false;
}

bool AEffEditor::open(void* parentWindow) {
    systemWindow = parentWindow;
    return false;
}

void AEffEditor::close() {
    systemWindow = nullptr;
}

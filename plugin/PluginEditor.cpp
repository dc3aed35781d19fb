// SPDX-License-Identifier: MIT
#include "plugin/PluginEditor.h"

#include "editor/RepeatEditor.h"

#include <new>

static_assert(PluginEditor::editorSize().width == kEditorWidth);
static_assert(PluginEditor::editorSize().height == kEditorHeight);

PluginEditor::PluginEditor(RepeatInstance& instance) : gestures_(instance) {
    editor_.reset(new (std::nothrow)
                      RepeatEditor(instance.controlTable(), instance.skins(), gestures_));
}

PluginEditor::~PluginEditor() {
    closeEditor();
}

bool PluginEditor::openEditor(void* parentWindow) {
    return editor_ && editor_->open(parentWindow);
}

void PluginEditor::idleEditor() {
    if (editor_)
        editor_->idle();
}

void PluginEditor::closeEditor() {
    if (editor_)
        editor_->close();
    gestures_.endAll();
}

bool PluginEditor::isEditorOpen() const {
    return editor_ && editor_->isEditorOpen();
}

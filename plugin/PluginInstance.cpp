// SPDX-License-Identifier: MIT
#include "plugin/PluginInstance.h"

#include "editor/RepeatEditor.h"

#include <new>

static_assert(PluginInstance::editorSize().width == kEditorWidth);
static_assert(PluginInstance::editorSize().height == kEditorHeight);

PluginInstance::PluginInstance() {
    // Without memory for it the instance simply has no editor.
    editor_.reset(new (std::nothrow) RepeatEditor(core_.controlTable(), core_.skins(), gestures_));
}

PluginInstance::~PluginInstance() {
    closeEditor();
}

void PluginInstance::activate(double sampleRate, int32_t maxFrames) {
    core_.setSampleRate(sampleRate);
    core_.setBlockSize(maxFrames);
}

void PluginInstance::selectProgram(int32_t program) {
    if (program == core_.program() || program < 0 || program >= RepeatInstance::programCount())
        return;
    core_.setProgram(program);
    notify(kNoticeValuesChanged);
}

void PluginInstance::endBlock() {
    events_.end();
    const bool repeating = events_.isRepeating();
    if (repeating != wasRepeating_) {
        wasRepeating_ = repeating;
        notify(kNoticeTailChanged);
    }
}

bool PluginInstance::openEditor(void* parentWindow) {
    return editor_ && editor_->open(parentWindow);
}

void PluginInstance::idleEditor() {
    if (editor_)
        editor_->idle();
}

void PluginInstance::closeEditor() {
    if (editor_)
        editor_->close();
    gestures_.endAll();
}

bool PluginInstance::isEditorOpen() const {
    return editor_ && editor_->isEditorOpen();
}

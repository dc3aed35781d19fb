// SPDX-License-Identifier: MIT
// Interim stand-in (formats/lv2/interim/README.md).
#pragma once

#include "core/RepeatInstance.h"
#include "plugin/EditGestures.h"
#include "plugin/HostEvents.h"
#include "plugin/ParameterModel.h"

class PluginInstance {
public:
    PluginInstance() { core_.setEditorHost(&gestures_); }
    bool isUsable() const { return core_.isUsable(); }
    RepeatInstance& core() { return core_; }
    const ParameterModel& parameters() const { return parameters_; }
    void setEditSink(EditSink* sink) { gestures_.setSink(sink); }
    static constexpr EditorSize editorSize() { return RepeatInstance::editorSize(); }
    bool openEditor(void* parent) { return core_.openEditor(parent); }
    void idleEditor() { core_.idleEditor(); }
    void closeEditor() { core_.closeEditor(); }
    bool isEditorOpen() const { return core_.isEditorOpen(); }

private:
    RepeatInstance core_;
    ParameterModel parameters_{core_};
    EditGestures gestures_{core_};
};

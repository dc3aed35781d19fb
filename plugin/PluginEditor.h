// SPDX-License-Identifier: MIT
// PluginEditor: the editor of one plug-in instance, built on the instance core's control table
// and skins, with the gestures its edits go to the host as. A format with an editor holds one
// beside its PluginInstance; the idle clock is the same for all of them.
//
// Threads: the host's main or user-interface thread.
#pragma once

#include "plugin/EditGestures.h"
#include "plugin/PluginInstance.h"

#include <cstdint>
#include <memory>

class RepeatEditor;

struct EditorSize {
    int32_t width;
    int32_t height;
};

class PluginEditor {
public:
    // The period of the timer a format asks its host for to run the editor and the notices.
    static constexpr uint32_t kIdleIntervalMs = 30;
    static constexpr EditorSize editorSize() { return {400, 275}; }

    // Without memory for it the instance has no editor (hasEditor() false; the calls do nothing).
    explicit PluginEditor(RepeatInstance& instance);
    ~PluginEditor();
    PluginEditor(const PluginEditor&) = delete;
    PluginEditor& operator=(const PluginEditor&) = delete;

    bool hasEditor() const { return editor_ != nullptr; }
    // Where the editor's gestures go (null: to the instance alone). Not owned.
    void setEditSink(EditSink* sink) { gestures_.setSink(sink); }
    // Builds the editor's window inside the host's parent (an X11 Window id or an HWND).
    bool openEditor(void* parentWindow);
    // Periodic user-interface work while open: parameters changed since the last idle, window
    // events, drawing.
    void idleEditor();
    // Destroys the window, ending any gesture left open; it can be opened again.
    void closeEditor();
    bool isEditorOpen() const;
    RepeatEditor* editor() const { return editor_.get(); }

private:
    EditGestures gestures_;
    std::unique_ptr<RepeatEditor> editor_;
};

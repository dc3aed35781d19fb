// SPDX-License-Identifier: MIT
// Kestra's editor as an LV2 UI (ui:X11UI), a module of its own. It never reaches the DSP
// instance: it keeps a plug-in instance of its own whose editor draws the values the host
// notifies (port events), and its edits go back to the host as port writes, each gesture
// bracketed by ui:touch when the host offers it. The host idles it through ui:idleInterface;
// its size is fixed (400 x 275), asked for through ui:resize when the host offers that.
//
// Threads: every call comes from the host's user-interface thread.
#pragma once

#include "formats/lv2/Lv2Ports.h"
#include "platform/lv2/Lv2Ui.h"
#include "plugin/EditGestures.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginInstance.h"

#include <cstdint>

class Lv2EditorView final : public EditSink {
public:
    // Null without a parent window (ui:parent) or when the editor cannot be opened in it.
    static Lv2EditorView* create(lv2::UiWriteFunction write, lv2::UiController controller,
                                 lv2::UiWidget* widget, const lv2::Feature* const* features);
    ~Lv2EditorView() override;
    Lv2EditorView(const Lv2EditorView&) = delete;
    Lv2EditorView& operator=(const Lv2EditorView&) = delete;

    // The host's news of a port: a control port's value (format 0, one float).
    void portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
    // 0 while open.
    int idle();

    // EditSink: the editor's gestures, as touch and port writes.
    void beginGesture(int32_t index) override;
    void changeValue(int32_t index, float value) override;
    void endGesture(int32_t index) override;

private:
    Lv2EditorView(lv2::UiWriteFunction write, lv2::UiController controller,
                  const lv2::UiTouch* touch);
    bool open(void* parent, lv2::UiWidget* widget, const lv2::UiResize* resize);

    PluginInstance instance_;
    PluginEditor editor_{instance_.core()};
    lv2::UiWriteFunction write_;
    lv2::UiController controller_;
    const lv2::UiTouch* touch_;
};

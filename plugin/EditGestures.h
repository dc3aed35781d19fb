// SPDX-License-Identifier: MIT
// EditGestures: the editor's edits on their way to a host. The editor brackets the changes of
// each control in a gesture (begin, changes, end); every format's host wants each change inside
// a gesture, so a change made outside one becomes a gesture of its own, and a gesture still open
// when the editor closes is ended then. Each change is applied to the instance before the host
// hears of it.
//
// Threads: the host's user-interface thread, from inside the editor's calls.
#pragma once

#include "core/RepeatInstance.h"
#include "editor/EditorHost.h"

#include <cstdint>

// What a format does with a gesture: tells its host, in the host's own terms.
class EditSink {
public:
    virtual ~EditSink() = default;
    virtual void beginGesture(int32_t index) = 0;
    // The parameter now holds value (internal, 0..1).
    virtual void changeValue(int32_t index, float value) = 0;
    virtual void endGesture(int32_t index) = 0;
    // While a control holds the user-interface thread (a mouse drag): the host's own idle work.
    virtual void hostIdle() {}
};

class EditGestures final : public EditorHost {
public:
    explicit EditGestures(RepeatInstance& instance) : instance_(instance) {}

    // The host's side; null: edits reach the instance alone. Not owned.
    void setSink(EditSink* sink) { sink_ = sink; }
    // Ends every open gesture (the editor closed while one was open).
    void endAll();
    bool isOpen(int32_t index) const { return RepeatInstance::isParameter(index) && open_[index]; }

    // EditorHost
    void beginEdit(int32_t index) override;
    void performEdit(int32_t index, float value) override;
    void endEdit(int32_t index) override;
    void hostIdle() override;

private:
    RepeatInstance& instance_;
    EditSink* sink_ = nullptr;
    bool open_[kNumParams] = {};
};

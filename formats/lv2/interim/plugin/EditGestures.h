// SPDX-License-Identifier: MIT
// Interim stand-in (formats/lv2/interim/README.md).
#pragma once

#include "core/RepeatInstance.h"

class EditSink {
public:
    virtual ~EditSink() = default;
    virtual void beginGesture(int32_t index) = 0;
    virtual void changeValue(int32_t index, float value) = 0;
    virtual void endGesture(int32_t index) = 0;
    virtual void hostIdle() {}
};

class EditGestures final : public EditorHost {
public:
    explicit EditGestures(RepeatInstance& instance) : instance_(instance) {}
    void setSink(EditSink* sink) { sink_ = sink; }
    void beginEdit(int32_t index) override;
    void performEdit(int32_t index, float value) override;
    void endEdit(int32_t index) override;
    void hostIdle() override;

private:
    RepeatInstance& instance_;
    EditSink* sink_ = nullptr;
    bool open_[kNumParams] = {};
};

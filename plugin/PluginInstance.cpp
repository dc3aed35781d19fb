// SPDX-License-Identifier: MIT
#include "plugin/PluginInstance.h"

void PluginInstance::configure(double sampleRate, int32_t maxFrames) {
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
    const bool wasRepeating = events_.isRepeating();
    events_.end();
    if (events_.isRepeating() != wasRepeating)
        notify(kNoticeTailChanged);
}

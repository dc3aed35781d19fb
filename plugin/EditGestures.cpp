// SPDX-License-Identifier: MIT
#include "plugin/EditGestures.h"

void EditGestures::beginEdit(int32_t index) {
    if (!RepeatInstance::isParameter(index) || open_[index])
        return;
    open_[index] = true;
    if (sink_)
        sink_->beginGesture(index);
}

void EditGestures::performEdit(int32_t index, float value) {
    if (!RepeatInstance::isParameter(index))
        return;
    instance_.setParameter(index, value);
    if (!sink_)
        return;
    const bool alone = !open_[index];
    if (alone)
        sink_->beginGesture(index);
    sink_->changeValue(index, value);
    if (alone)
        sink_->endGesture(index);
}

void EditGestures::endEdit(int32_t index) {
    if (!isOpen(index))
        return;
    open_[index] = false;
    if (sink_)
        sink_->endGesture(index);
}

void EditGestures::endAll() {
    for (int32_t index = 0; index < kNumParams; ++index)
        endEdit(index);
}

void EditGestures::hostIdle() {
    if (sink_)
        sink_->hostIdle();
}

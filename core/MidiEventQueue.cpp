// SPDX-License-Identifier: MIT
#include "core/MidiEventQueue.h"

MidiEventSlot* MidiEventQueue::insert(int32_t offset) {
    if (count_ == kEventQueueSize)
        return nullptr;
    // An offset before the block is due at once: stored as 0, no negative offset ever reaches
    // the cutting loop.
    offset = std::max(offset, 0);
    int32_t at = count_;
    for (; at > 0 && events_[at - 1].deltaFrames > offset; --at)
        events_[at] = events_[at - 1];
    ++count_;
    events_[at].deltaFrames = offset;
    return &events_[at];
}

bool MidiEventQueue::queueMidi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
    MidiEventSlot* slot = insert(offset);
    if (!slot)
        return false;
    slot->kind = QueuedEventKind::Midi;
    slot->midiData[0] = status;
    slot->midiData[1] = data1;
    slot->midiData[2] = data2;
    return true;
}

bool MidiEventQueue::queueParameter(int32_t offset, int32_t index, float value) {
    MidiEventSlot* slot = insert(offset);
    if (!slot)
        return false;
    slot->kind = QueuedEventKind::Parameter;
    slot->index = index;
    slot->value = value;
    return true;
}

void MidiEventQueue::keepLater(int32_t fired, int32_t count) {
    for (int32_t i = fired; i < count_; ++i) {
        events_[i - fired] = events_[i];
        events_[i - fired].deltaFrames -= count;
    }
    count_ -= fired;
}

// SPDX-License-Identifier: MIT
#include "core/MidiEventQueue.h"

void MidiEventQueue::clearEvents() {
    for (MidiEventSlot& slot : eventQueue)
        slot.deltaFrames = kFreeSlot;
}

MidiEventSlot* MidiEventQueue::claimSlot(int32_t offset) {
    int slot = 0;
    while (slot < kEventQueueSize && isPending(slot))
        ++slot;
    if (slot == kEventQueueSize)
        return nullptr;
    // An offset before the block is due at once. It is stored as 0, so that a host's -1 cannot
    // pass for a free slot and lose the event, and so that no negative offset ever reaches the
    // cutting loop.
    eventQueue[slot].deltaFrames = std::max(offset, 0);
    eventCount = std::max(eventCount, static_cast<int32_t>(slot + 1));
    return &eventQueue[slot];
}

bool MidiEventQueue::queueMidi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
    MidiEventSlot* slot = claimSlot(offset);
    if (!slot)
        return false;
    slot->kind = QueuedEventKind::Midi;
    slot->midiData[0] = status;
    slot->midiData[1] = data1;
    slot->midiData[2] = data2;
    return true;
}

bool MidiEventQueue::queueParameter(int32_t offset, int32_t index, float value) {
    MidiEventSlot* slot = claimSlot(offset);
    if (!slot)
        return false;
    slot->kind = QueuedEventKind::Parameter;
    slot->index = index;
    slot->value = value;
    return true;
}

int MidiEventQueue::earliestPending() const {
    int earliest = -1;
    for (int i = 0; i < eventCount; ++i) {
        if (isPending(i) &&
            (earliest < 0 || eventQueue[i].deltaFrames < eventQueue[earliest].deltaFrames))
            earliest = i;
    }
    return earliest;
}

void MidiEventQueue::advance(int32_t k) {
    for (int i = 0; i < eventCount; ++i) {
        if (isPending(i))
            eventQueue[i].deltaFrames = std::max(eventQueue[i].deltaFrames - k, 0);
    }
}

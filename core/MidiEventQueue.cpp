#include "shell/MidiEventQueue.h"

#include "platform/os/TraceHook.h"

#include <cstring>

void MidiEventQueue::clearEvents() {
    for (MidiEventSlot& slot : eventQueue)
        slot.deltaFrames = kFreeSlot;
}

void MidiEventQueue::queueEvents(const VstEvents& events) {
    // The host's list runs past the two entries the record declares.
    VstEvent* const* list = events.events;
    for (int32_t e = 0; e < events.numEvents; ++e) {
        const VstEvent* event = list[e];
        if (!event || event->type != kVstMidiType)
            continue;
        int slot = 0;
        while (slot < kEventQueueSize && isPending(slot))
            ++slot;
        if (slot == kEventQueueSize) {
            TraceHook("MIDI event queue full, event dropped", e);
            continue;
        }
        std::memcpy(&eventQueue[slot], event, sizeof(MidiEventSlot));
        // An offset before the block is due at once. It is stored as 0, so that a host's -1
        // cannot pass for a free slot and lose the event, and so that no negative offset
        // ever reaches the cutting loop.
        if (eventQueue[slot].deltaFrames < 0)
            eventQueue[slot].deltaFrames = 0;
        eventCount = std::max(eventCount, static_cast<int32_t>(slot + 1));
    }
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

// SPDX-License-Identifier: MIT
// The event queue and the cutting of audio blocks at the events' sample offsets.
//
// The host hands over a block's events (each stamped with its offset in the block) just before
// the block: MIDI messages and parameter changes. They wait in 128 fixed slots, filled lowest
// free slot first, and renderBlock cuts the block so that every event reaches its target exactly
// at its sample, handing the audio over in slices of at most kMaxSlice samples. An event beyond
// the block stays queued with its offset reduced by the block's length; one at the block's
// length fires after its last sample.
//
// Only the audio thread uses the queue (queueing, then the process call), so nothing is locked;
// nothing here allocates.
#pragma once

#include <algorithm>
#include <cstdint>

enum class QueuedEventKind : uint8_t { Midi, Parameter };

// One queued event; deltaFrames kFreeSlot marks a free slot.
struct MidiEventSlot {
    int32_t deltaFrames;
    QueuedEventKind kind;
    uint8_t midiData[3]; // MIDI: status and two data bytes
    int32_t index;       // parameter change: the parameter and its new value
    float value;
};

constexpr int kEventQueueSize = 128;
constexpr int32_t kFreeSlot = -1;
constexpr int32_t kMaxSlice = 256;

class MidiEventQueue {
public:
    MidiEventQueue() { clearEvents(); }

    // Marks every slot free; eventCount is left as it is.
    void clearEvents();

    // Queue one event at offset samples into the next block, in the lowest free slot. An
    // offset before the block is due at once. When every slot is pending the event is not
    // queued and the answer is false.
    bool queueMidi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2);
    bool queueParameter(int32_t offset, int32_t index, float value);

    // Renders count samples of the two buffers through the engine, which works on them in
    // place, dispatching each due event at its sample (count 0 dispatches the events due now).
    // Engine provides render(count, left, right), noteOn(note), noteOff(), reset() and
    // setParameter(index, value).
    template <class Engine>
    void renderBlock(Engine& engine, float* left, float* right, int32_t count);

    bool isPending(int slot) const { return eventQueue[slot].deltaFrames != kFreeSlot; }

    // One past the highest slot that may hold a pending event; slots below it may be free.
    int32_t eventCount = 0;
    MidiEventSlot eventQueue[kEventQueueSize];

private:
    // The lowest free slot, null if none, given the offset; eventCount is raised to cover it.
    MidiEventSlot* claimSlot(int32_t offset);
    // The pending slot with the smallest offset, the lowest index on equal offsets; -1 if none.
    int earliestPending() const;
    // Moves every pending event k samples closer; an offset never drops below 0.
    void advance(int32_t k);
    // Dispatches and frees every event at offset 0, in slot order, and lowers eventCount to
    // one past the last slot still pending.
    template <class Engine> void dispatchDue(Engine& engine);
};

// Plays one event into the engine. MIDI: note-on, note-off (or note-on with velocity 0) and
// the controllers 123 and 126, which reset it, on any channel; everything else does nothing.
template <class Engine> void dispatchEvent(Engine& engine, const MidiEventSlot& event) {
    if (event.kind == QueuedEventKind::Parameter) {
        engine.setParameter(event.index, event.value);
        return;
    }
    const int status = static_cast<uint8_t>(event.midiData[0]) & 0xF0;
    const int data1 = event.midiData[1] & 0x7F;
    const int data2 = event.midiData[2] & 0x7F;
    constexpr int kNoteOff = 0x80, kNoteOn = 0x90, kController = 0xB0;
    constexpr int kAllNotesOff = 123, kMonoModeOn = 126;
    if (status == kNoteOn && data2 > 0)
        engine.noteOn(data1);
    else if (status == kNoteOn || status == kNoteOff)
        engine.noteOff();
    else if (status == kController && (data1 == kAllNotesOff || data1 == kMonoModeOn))
        engine.reset();
}

template <class Engine>
void MidiEventQueue::renderBlock(Engine& engine, float* left, float* right, int32_t count) {
    if (count == 0) {
        // A block of no samples still plays what is due at its first sample, so a caller can
        // make room in a full queue without rendering.
        dispatchDue(engine);
        return;
    }
    int32_t remaining = count;
    auto render = [&](int32_t k) {
        engine.render(k, left, right);
        left += k;
        right += k;
        remaining -= k;
    };
    for (int next = earliestPending(); next >= 0 && remaining > 0; next = earliestPending()) {
        const int32_t offset = eventQueue[next].deltaFrames;
        if (offset > remaining) {
            const int32_t k = std::min(remaining, kMaxSlice);
            advance(k);
            render(k);
        } else {
            // Offsets are never negative in the queue (see queueEvents), so an event is either
            // due now (k = 0) or k > 0 samples are rendered: the loop always makes progress.
            const int32_t k = std::clamp(offset, 0, kMaxSlice);
            if (k > 0)
                render(k);
            advance(k);
            dispatchDue(engine);
        }
    }
    while (remaining > 0)
        render(std::min(remaining, kMaxSlice));
}

template <class Engine> void MidiEventQueue::dispatchDue(Engine& engine) {
    int32_t lastPending = 0;
    for (int i = 0; i < eventCount; ++i) {
        if (!isPending(i))
            continue;
        if (eventQueue[i].deltaFrames == 0) {
            dispatchEvent(engine, eventQueue[i]);
            eventQueue[i].deltaFrames = kFreeSlot;
        } else {
            lastPending = i + 1;
        }
    }
    eventCount = lastPending;
}

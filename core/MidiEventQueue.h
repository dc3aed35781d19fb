// SPDX-License-Identifier: MIT
// The event queue and the cutting of audio blocks at the events' sample offsets.
//
// The host hands over a block's events (each stamped with its offset in the block) just before
// the block: MIDI messages and parameter changes. Up to kEventQueueSize of them wait, kept in
// offset order (equal offsets in the order they were queued), and renderBlock cuts the block so
// that every event reaches its target exactly at its sample, handing the audio over in slices of
// at most kMaxSlice samples. An event beyond the block stays queued with its offset reduced by
// the block's length; one at the block's length fires after its last sample.
//
// Cost per event is flat: queueing an event in offset order (as hosts send them) is one append;
// each cut looks at the next event alone; and the events left over are moved down once per block.
//
// Only the audio thread uses the queue (queueing, then the process call), so nothing is locked;
// nothing here allocates.
#pragma once

#include <algorithm>
#include <cstdint>

enum class QueuedEventKind : uint8_t { Midi, Parameter };

// One queued event.
struct MidiEventSlot {
    int32_t deltaFrames; // samples from the start of the next block, never negative
    QueuedEventKind kind;
    uint8_t midiData[3]; // MIDI: status and two data bytes
    int32_t index;       // parameter change: the parameter and its new value
    float value;
};

constexpr int kEventQueueSize = 128;
constexpr int32_t kMaxSlice = 256;

class MidiEventQueue {
public:
    // Queue one event at offset samples into the next block. An offset before the block is due
    // at once. When kEventQueueSize events are pending the event is not queued and the answer is
    // false.
    bool queueMidi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2);
    bool queueParameter(int32_t offset, int32_t index, float value);

    // Renders count samples of the two inputs into the two outputs through the engine,
    // dispatching each due event at its sample; an output may be its input (in place). Engine
    // provides render(count, inputLeft, inputRight, left, right), noteOn(note), noteOff(),
    // reset() and setParameter(index, value). A count of 0 plays only what is due at the first
    // sample, so a caller can make room in a full queue without rendering.
    template <class Engine>
    void renderBlock(Engine& engine, const float* inputLeft, const float* inputRight, float* left,
                     float* right, int32_t count);

    // The events waiting, in the order they will fire: pending(0) .. pending(pendingCount() - 1).
    int32_t pendingCount() const { return count_; }
    const MidiEventSlot& pending(int32_t i) const { return events_[i]; }

private:
    // A place for an event at `offset` behind every pending event due no later, moving later
    // ones up; null when the queue is full.
    MidiEventSlot* insert(int32_t offset);
    // After a block of `count` samples whose first `fired` events have fired: the rest move to
    // the front, count samples closer.
    void keepLater(int32_t fired, int32_t count);

    MidiEventSlot events_[kEventQueueSize];
    int32_t count_ = 0;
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
void MidiEventQueue::renderBlock(Engine& engine, const float* inputLeft, const float* inputRight,
                                 float* left, float* right, int32_t count) {
    if (count < 0)
        return;
    int32_t next = 0; // the first event not yet fired
    auto fireDueAt = [&](int32_t sample) {
        for (; next < count_ && events_[next].deltaFrames <= sample; ++next)
            dispatchEvent(engine, events_[next]);
    };
    for (int32_t done = 0; done < count;) {
        fireDueAt(done);
        const int32_t end = next < count_ ? std::min(events_[next].deltaFrames, count) : count;
        const int32_t k = std::min(end - done, kMaxSlice);
        engine.render(k, inputLeft + done, inputRight + done, left + done, right + done);
        done += k;
    }
    fireDueAt(count);
    keepLater(next, count);
}

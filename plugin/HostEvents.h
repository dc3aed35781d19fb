// SPDX-License-Identifier: MIT
// HostEvents: the one way from a host's notes, controllers and parameter points into the
// instance, for every format. A format translates its host's events into these calls (in time
// order) between begin and end of a block; HostEvents queues them in the core at their sample and
// renders. When the core's queue is full it renders up to the event's sample first, so no event
// is ever dropped or reordered, however many come in a block or at one sample, and each costs the
// same.
//
// Events may also come before a block (VST 2 hands its list over ahead of the audio): they wait,
// in order, in a fixed list of kWaitingEvents, and the next block takes them first. Only there a
// limit remains: an event beyond that many waiting is refused (add answers false).
//
// A note-off or choke for key -1 or channel -1 releases every held note that matches, each as
// many times as it was struck: held notes are counted here, as the core's queue receives them.
//
// Threads: the audio thread, one call at a time. Nothing allocates, locks or waits.
#pragma once

#include "core/RepeatInstance.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

// One event as every format's adapter gives it. frame is the sample in the block (negative:
// due at once).
struct HostEvent {
    enum class Kind : uint8_t {
        Midi,      // midi: a MIDI message of up to three bytes
        NoteOff,   // channel and key, either -1 for any
        Parameter, // index and its internal value
    };
    Kind kind;
    int32_t frame;
    uint8_t midi[3];
    int8_t channel;
    int16_t key;
    int32_t index;
    float value;

    static HostEvent midiMessage(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2);
    // A note-on; velocity 0..1, which becomes 1..127 (a note-on never plays as a note-off).
    static HostEvent noteOn(int32_t frame, int channel, int key, double velocity);
    static HostEvent noteOff(int32_t frame, int channel, int key);
    // The end of every repeat, as MIDI controller 123 gives it.
    static HostEvent allNotesOff(int32_t frame);
    static HostEvent parameter(int32_t frame, int32_t index, float value);
};

// Made only by the functions above; a plain record, so the waiting list below takes no resident
// memory until events wait in it (an instance a host only scans stays light).
static_assert(std::is_trivially_default_constructible_v<HostEvent>);

class HostEvents {
public:
    static constexpr int32_t kWaitingEvents = 4096;

    explicit HostEvents(RepeatInstance& instance) : instance_(instance) {}

    // Outside a block: keeps the event for the next block; false when kWaitingEvents wait.
    // Inside a block: plays it at its sample (frames past the block wait for the next block).
    bool add(const HostEvent& event);

    // Starts a block of frames samples. Null or missing input channels are heard as silence
    // (the outputs are cleared and processed in place). With no outputs only frames 0 is
    // possible: the events are then played without audio.
    void begin(const float* const* inputs, float* const* outputs, int32_t frames, double tempo);
    // Renders the rest of the block.
    void end();

    // True while a repeat sounds (a held note or the switch), as of the last block.
    bool isRepeating() const { return repeating_.load(std::memory_order_relaxed); }

private:
    void play(const HostEvent& event);
    void queue(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2);
    void queueParameter(int32_t frame, int32_t index, float value);
    void releaseMatching(int32_t frame, int channel, int key);
    template <class Queue> bool makeRoom(int32_t frame, Queue&& tryQueue);
    void wait(HostEvent event);
    void renderUntil(int32_t frame);
    void countNote(uint8_t status, uint8_t key, uint8_t velocity);
    int32_t offsetOf(int32_t frame) const;

    RepeatInstance& instance_;
    bool inBlock_ = false;
    const float* inputs_[2] = {};
    float* outputs_[2] = {};
    int32_t frames_ = 0;
    int32_t done_ = 0;
    double tempo_ = 0.0;
    float silence_[1] = {};
    // Struck and not yet released, per channel and key.
    std::array<std::array<uint8_t, 128>, 16> held_{};
    std::array<HostEvent, kWaitingEvents> waiting_;
    std::size_t waitingCount_ = 0;
    std::atomic<bool> repeating_{false};
};

// SPDX-License-Identifier: MIT
#include "plugin/HostEvents.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kController = 0xB0;
constexpr uint8_t kAllNotesOff = 123;
constexpr uint8_t kMonoModeOn = 126;
constexpr int kChannels = 16;
constexpr int kKeys = 128;

} // namespace

HostEvent HostEvent::midiMessage(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
    HostEvent event{};
    event.kind = Kind::Midi;
    event.frame = frame;
    event.midi[0] = status;
    event.midi[1] = data1;
    event.midi[2] = data2;
    return event;
}

HostEvent HostEvent::noteOn(int32_t frame, int channel, int key, double velocity) {
    velocity = std::isfinite(velocity) ? std::clamp(velocity, 0.0, 1.0) : 0.0;
    const auto midiVelocity = static_cast<uint8_t>(std::max(1L, std::lround(velocity * 127.0)));
    return midiMessage(frame, static_cast<uint8_t>(kNoteOn | (channel & 0x0F)),
                       static_cast<uint8_t>(key & 0x7F), midiVelocity);
}

HostEvent HostEvent::noteOff(int32_t frame, int channel, int key) {
    HostEvent event{};
    event.kind = Kind::NoteOff;
    event.frame = frame;
    event.channel = static_cast<int8_t>(channel >= 0 && channel < kChannels ? channel : -1);
    event.key = static_cast<int16_t>(key >= 0 && key < kKeys ? key : -1);
    return event;
}

HostEvent HostEvent::allNotesOff(int32_t frame) {
    return midiMessage(frame, kController, kAllNotesOff, 0);
}

HostEvent HostEvent::parameter(int32_t frame, int32_t index, float value) {
    HostEvent event{};
    event.kind = Kind::Parameter;
    event.frame = frame;
    event.index = index;
    event.value = value;
    return event;
}

bool HostEvents::add(const HostEvent& event) {
    // A block without audio plays every event at once.
    if (inBlock_ && (event.frame < frames_ || frames_ == 0)) {
        play(event);
        return true;
    }
    // Before a block, or past this one (a VST 2 offset may reach into a later block).
    if (waitingCount_ == waiting_.size())
        return false;
    waiting_[waitingCount_++] = event;
    return true;
}

void HostEvents::begin(const float* const* inputs, float* const* outputs, int32_t frames,
                       double tempo) {
    const bool haveOutputs = outputs && outputs[0] && outputs[1] && frames > 0;
    frames_ = haveOutputs ? frames : 0;
    outputs_[0] = haveOutputs ? outputs[0] : silence_;
    outputs_[1] = haveOutputs ? outputs[1] : silence_;
    if (inputs && inputs[0] && inputs[1]) {
        inputs_[0] = inputs[0];
        inputs_[1] = inputs[1];
    } else {
        // No input: the plug-in hears silence, processed in place.
        std::fill_n(outputs_[0], frames_, 0.0f);
        std::fill_n(outputs_[1], frames_, 0.0f);
        inputs_[0] = outputs_[0];
        inputs_[1] = outputs_[1];
    }
    done_ = 0;
    tempo_ = tempo;
    inBlock_ = true;
    // The events that waited come first, in order; those past this block wait on.
    const std::size_t count = waitingCount_;
    waitingCount_ = 0;
    for (std::size_t i = 0; i < count; ++i)
        add(waiting_[i]);
}

void HostEvents::end() {
    renderUntil(frames_);
    if (frames_ == 0) {
        // A block without audio (a host flushing its events) plays them now.
        const float* in[2] = {inputs_[0], inputs_[1]};
        instance_.process(in, outputs_, 0, tempo_);
    }
    inBlock_ = false;
    for (std::size_t i = 0; i < waitingCount_; ++i)
        waiting_[i].frame -= frames_;
    repeating_.store(instance_.isRepeating(), std::memory_order_relaxed);
}

void HostEvents::play(const HostEvent& event) {
    switch (event.kind) {
    case HostEvent::Kind::Midi:
        queue(event.frame, event.midi[0], event.midi[1], event.midi[2]);
        break;
    case HostEvent::Kind::NoteOff:
        if (event.channel >= 0 && event.key >= 0)
            queue(event.frame, static_cast<uint8_t>(kNoteOff | event.channel),
                  static_cast<uint8_t>(event.key), 0);
        else
            releaseMatching(event.frame, event.channel, event.key);
        break;
    case HostEvent::Kind::Parameter:
        queueParameter(event.frame, event.index, event.value);
        break;
    }
}

int32_t HostEvents::offsetOf(int32_t frame) const {
    return std::max(frame, done_) - done_;
}

void HostEvents::queue(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
    const bool queued =
        makeRoom(frame, [&] { return instance_.queueMidi(offsetOf(frame), status, data1, data2); });
    if (queued)
        countNote(status, data1, data2);
    else
        wait(HostEvent::midiMessage(frame, status, data1, data2));
}

void HostEvents::queueParameter(int32_t frame, int32_t index, float value) {
    if (!RepeatInstance::isParameter(index))
        return;
    const bool queued =
        makeRoom(frame, [&] { return instance_.queueParameter(offsetOf(frame), index, value); });
    if (!queued)
        wait(HostEvent::parameter(frame, index, value));
}

// Tries to queue; on a full queue renders up to frame and tries again, then plays what is due
// at that sample and tries once more. Only a queue full of events later than frame (a host
// that sent them out of order) still refuses it.
template <class Queue> bool HostEvents::makeRoom(int32_t frame, Queue&& tryQueue) {
    if (tryQueue())
        return true;
    renderUntil(frame);
    if (tryQueue())
        return true;
    const float* in[2] = {inputs_[0] + done_, inputs_[1] + done_};
    float* out[2] = {outputs_[0] + done_, outputs_[1] + done_};
    instance_.process(in, out, 0, tempo_);
    return tryQueue();
}

// Keeps an event for the next block's first sample: late, but never lost while there is room.
void HostEvents::wait(HostEvent event) {
    if (waitingCount_ == waiting_.size())
        return;
    event.frame = frames_;
    waiting_[waitingCount_++] = event;
}

void HostEvents::releaseMatching(int32_t frame, int channel, int key) {
    for (int c = 0; c < kChannels; ++c) {
        if (channel >= 0 && c != channel)
            continue;
        for (int k = 0; k < kKeys; ++k) {
            if (key >= 0 && k != key)
                continue;
            for (int struck = held_[c][k]; struck > 0; --struck)
                queue(frame, static_cast<uint8_t>(kNoteOff | c), static_cast<uint8_t>(k), 0);
        }
    }
}

// Renders up to frame, within the block.
void HostEvents::renderUntil(int32_t frame) {
    const int32_t until = std::clamp(frame, done_, frames_);
    if (until == done_)
        return;
    const float* in[2] = {inputs_[0] + done_, inputs_[1] + done_};
    float* out[2] = {outputs_[0] + done_, outputs_[1] + done_};
    instance_.process(in, out, until - done_, tempo_);
    done_ = until;
}

void HostEvents::countNote(uint8_t status, uint8_t key, uint8_t velocity) {
    const int kind = status & 0xF0;
    const int channel = status & 0x0F;
    key &= 0x7F;
    if (kind == kNoteOn && (velocity & 0x7F) > 0) {
        if (held_[channel][key] < 255)
            ++held_[channel][key];
    } else if (kind == kNoteOn || kind == kNoteOff) {
        if (held_[channel][key] > 0)
            --held_[channel][key];
    } else if (kind == kController && (key == kAllNotesOff || key == kMonoModeOn)) {
        // The engine forgets every held note.
        for (auto& keys : held_)
            keys.fill(0);
    }
}

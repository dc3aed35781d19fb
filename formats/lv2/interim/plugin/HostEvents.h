// SPDX-License-Identifier: MIT
// Interim stand-in (formats/lv2/interim/README.md).
#pragma once

#include "core/RepeatInstance.h"

#include <array>

struct HostEvent {
    enum class Kind : uint8_t { Midi, Parameter };
    Kind kind = Kind::Midi;
    int32_t frame = 0;
    uint8_t midi[3] = {};
    int32_t index = 0;
    float value = 0.0f;

    static HostEvent midiMessage(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
        return {Kind::Midi, frame, {status, data1, data2}, 0, 0.0f};
    }
    static HostEvent allNotesOff(int32_t frame) { return midiMessage(frame, 0xB0, 123, 0); }
    static HostEvent parameter(int32_t frame, int32_t index, float value) {
        return {Kind::Parameter, frame, {}, index, value};
    }
};

class HostEvents {
public:
    static constexpr int32_t kWaitingEvents = 4096;
    explicit HostEvents(RepeatInstance& instance) : instance_(instance) {}
    bool add(const HostEvent& event);
    void begin(const float* const* inputs, float* const* outputs, int32_t frames, double tempo);
    void end();

private:
    void play(const HostEvent& event);
    void renderUntil(int32_t frame);

    RepeatInstance& instance_;
    bool inBlock_ = false;
    const float* inputs_[2] = {};
    float* outputs_[2] = {};
    int32_t frames_ = 0;
    int32_t done_ = 0;
    int32_t queued_ = 0;
    double tempo_ = 0.0;
    std::array<HostEvent, kWaitingEvents> waiting_;
    std::size_t waitingCount_ = 0;
};

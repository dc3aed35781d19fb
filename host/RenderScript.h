// SPDX-License-Identifier: MIT
// The timeline of one render: MIDI messages at their sample positions and parameter changes at
// theirs, in the order the host delivers them.
#pragma once

#include "host/RenderJob.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TimedMidiEvent {
    int64_t sample = 0;
    std::array<uint8_t, 3> bytes{};
};

struct TimedParameter {
    int64_t sample = 0;
    int32_t index = 0;
    float value = 0.0f;
};

// A stretch of the render in which a repeat was asked for, as shown in the demo picture.
struct MarkedRegion {
    int64_t start = 0;
    int64_t end = 0;
    std::string label;
};

// Kestra's pad parameters, in the order the pad sends them.
constexpr int32_t kPadPositionParameter = 3;
constexpr int32_t kPadCutoffParameter = 4;
constexpr int32_t kPadRepeatParameter = 5;
constexpr int32_t kPadReverseParameter = 6;

class RenderScript {
public:
    void addMidi(int64_t sample, std::array<uint8_t, 3> bytes);
    // A note held from `on` to `off` on MIDI channel 1, full velocity.
    void addNote(int note, int64_t on, int64_t off);
    void addParameter(int64_t sample, int32_t index, float value);
    // A pad press and its release, as the editor would send them: the changes land on the
    // first block boundary at or after each time (the host's user-interface changes reach the
    // plug-in between blocks), and a gesture always lasts at least one block.
    void addPadGesture(const PadGesture& pad, int64_t start, int64_t end, int32_t blockSize);
    void addRegion(MarkedRegion region) { regions.push_back(std::move(region)); }

    // Orders the timeline: by sample; at the same sample, note-offs before everything else, so a
    // note that ends where the next begins hands over cleanly; otherwise in the order added.
    void finish();

    const std::vector<TimedMidiEvent>& midiEvents() const { return midi; }
    const std::vector<TimedParameter>& parameterChanges() const { return parameters; }
    const std::vector<MarkedRegion>& markedRegions() const { return regions; }

private:
    std::vector<TimedMidiEvent> midi;
    std::vector<TimedParameter> parameters;
    std::vector<MarkedRegion> regions;
};

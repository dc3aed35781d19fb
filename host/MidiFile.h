// SPDX-License-Identifier: MIT
// A Standard MIDI File reader (formats 0 and 1): channel messages and tempo changes with their
// times in ticks. Bounded: every length is checked against the bytes that are really there,
// so truncated or hostile files are refused with a RenderError naming the fault.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A channel message (status 0x80..0xEF) with its data bytes; size is 2 or 3.
struct MidiMessage {
    uint64_t tick = 0;
    std::array<uint8_t, 3> bytes{};
    uint8_t size = 0;
};

struct MidiTempoEvent {
    uint64_t tick = 0;
    uint32_t microsecondsPerQuarter = 500000;
};

struct MidiFile {
    int format = 0;
    int trackCount = 0;
    // Musical time: ticks per quarter note. SMPTE time: ticksPerSecond is non-zero instead.
    int ticksPerQuarter = 0;
    double ticksPerSecond = 0.0;
    // All tracks merged, in time order; at equal ticks, in track order and file order.
    std::vector<MidiMessage> messages;
    std::vector<MidiTempoEvent> tempoChanges;
};

MidiFile readMidiFile(std::span<const uint8_t> bytes);
MidiFile loadMidiFile(const std::string& path);

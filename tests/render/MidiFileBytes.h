// SPDX-License-Identifier: MIT
// Builds Standard MIDI File bytes for tests: a header and tracks of raw events.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

class MidiFileBytes {
public:
    MidiFileBytes(int format, uint16_t division) : division(division), format(format) {}

    // A track from raw event bytes (delta times included); the end-of-track event is added
    // unless told otherwise.
    MidiFileBytes& track(std::vector<uint8_t> events, bool endOfTrack = true) {
        if (endOfTrack)
            events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
        tracks.push_back(std::move(events));
        return *this;
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
        append16(out, static_cast<uint16_t>(format));
        append16(out, static_cast<uint16_t>(tracks.size()));
        append16(out, division);
        for (const auto& events : tracks) {
            out.insert(out.end(), {'M', 'T', 'r', 'k'});
            append32(out, static_cast<uint32_t>(events.size()));
            out.insert(out.end(), events.begin(), events.end());
        }
        return out;
    }

    // The tempo meta event for this many beats per minute, at delta 0.
    static std::vector<uint8_t> tempo(uint32_t microsecondsPerQuarter) {
        return {0x00,
                0xFF,
                0x51,
                0x03,
                static_cast<uint8_t>(microsecondsPerQuarter >> 16),
                static_cast<uint8_t>(microsecondsPerQuarter >> 8),
                static_cast<uint8_t>(microsecondsPerQuarter)};
    }

private:
    static void append16(std::vector<uint8_t>& out, uint16_t v) {
        out.insert(out.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
    static void append32(std::vector<uint8_t>& out, uint32_t v) {
        out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                               static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }

    uint16_t division;
    int format;
    std::vector<std::vector<uint8_t>> tracks;
};

inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

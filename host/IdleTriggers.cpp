// SPDX-License-Identifier: MIT
#include "host/IdleTriggers.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr int kFirstBeatNote = 48;
constexpr int kLastBeatNote = 54;
constexpr int kLastPitchedNote = 100;
constexpr int kPitchedMode = 2;

std::string timeText(const TimePoint& point) {
    char text[32];
    std::snprintf(text, sizeof text, "%g%s", point.value, point.inSeconds ? "s" : "");
    return text;
}

std::string spanText(const TimePoint& start, const TimePoint& end) {
    return "@" + timeText(start) + ":" + timeText(end);
}

// The sample a trigger starts at, rounded as the render script rounds it.
double sampleAt(const TimePoint& point, const TempoMap& tempo, int sampleRate) {
    return std::round((point.inSeconds ? point.value : tempo.secondsAtBeat(point.value)) *
                      sampleRate);
}

std::string endText(std::size_t frames, int sampleRate) {
    char text[48];
    std::snprintf(text, sizeof text, "the input ends at %.2f s",
                  static_cast<double>(frames) / sampleRate);
    return text;
}

std::optional<std::string> noteRangeFault(int note, int mode) {
    if (mode == kPitchedMode) {
        if (note <= kLastPitchedNote)
            return std::nullopt;
        return "the pitched mode plays notes 0..100";
    }
    if (note >= kFirstBeatNote && note <= kLastBeatNote)
        return std::nullopt;
    return std::string(mode == 1 ? "the fine" : "the divisions") + " mode plays notes 48..54";
}

// The longest slice Kestra plays, seconds: its rings hold four seconds at every rate.
constexpr double kLongestSliceSeconds = 2.0;
// Beats of the notes 48..54 in the two beat modes.
constexpr double kNoteBeats[2][7] = {
    {0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0},
    {0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0},
};

// What a note of a beat mode loses at the tempo in force: none when its slice fits.
std::optional<std::string> longSliceFault(int note, int mode, double bpm) {
    if ((mode != 0 && mode != 1) || note < kFirstBeatNote || note > kLastBeatNote || !(bpm > 0.0))
        return std::nullopt;
    const double beats = kNoteBeats[mode][note - kFirstBeatNote];
    const double seconds = beats * 60.0 / bpm;
    if (!(seconds > kLongestSliceSeconds))
        return std::nullopt;
    char text[160];
    std::snprintf(text, sizeof text,
                  "%g beats at %g BPM are %.2f s, but a slice holds at most %g s: it repeats "
                  "the last %g s",
                  beats, bpm, seconds, kLongestSliceSeconds, kLongestSliceSeconds);
    return std::string(text);
}

double secondsAt(const TimePoint& point, const TempoMap& tempo) {
    return point.inSeconds ? point.value : tempo.secondsAtBeat(point.value);
}

} // namespace

std::vector<std::string> idleTriggers(const RenderJob& job, std::optional<int> kestraMode,
                                      const TempoMap& tempo, int sampleRate, std::size_t frames) {
    std::vector<std::string> found;
    const auto length = static_cast<double>(frames);
    for (const NoteTrigger& note : job.notes) {
        const std::string name =
            "note " + std::to_string(note.note) + spanText(note.start, note.end);
        if (kestraMode)
            if (const auto fault = noteRangeFault(note.note, *kestraMode)) {
                found.push_back(name + " does nothing: " + *fault);
                continue;
            }
        if (sampleAt(note.start, tempo, sampleRate) >= length) {
            found.push_back(name + " does nothing: it starts after " + endText(frames, sampleRate));
            continue;
        }
        if (kestraMode)
            if (const auto fault = longSliceFault(
                    note.note, *kestraMode, tempo.tempoAtSeconds(secondsAt(note.start, tempo))))
                found.push_back(name + " is cut short: " + *fault);
    }
    for (const PadGesture& pad : job.pads) {
        char position[64];
        std::snprintf(position, sizeof position, "%g,%g", static_cast<double>(pad.x),
                      static_cast<double>(pad.y));
        const std::string name = std::string("pad ") + position + spanText(pad.start, pad.end);
        // The pad is pressed at the first block boundary at or after its start.
        const double block = job.blockSize;
        if (std::ceil(sampleAt(pad.start, tempo, sampleRate) / block) * block >= length)
            found.push_back(name + " does nothing: it starts after " + endText(frames, sampleRate));
    }
    return found;
}

std::vector<std::string> idleMidiNotes(const std::vector<TimedMidiEvent>& events,
                                       const std::string& fileName, std::optional<int> kestraMode,
                                       const TempoMap& tempo, int sampleRate, std::size_t frames) {
    constexpr uint8_t kNoteOn = 0x90;
    struct Idle {
        int count = 0;
        int64_t first = 0;
        std::string fault;
    };
    std::map<int, Idle> idle;
    for (const TimedMidiEvent& event : events) {
        if ((event.bytes[0] & 0xF0) != kNoteOn || event.bytes[2] == 0)
            continue;
        const int note = event.bytes[1];
        std::string fault;
        if (kestraMode)
            fault = noteRangeFault(note, *kestraMode).value_or("");
        if (!fault.empty())
            fault = "does nothing: " + fault;
        else if (event.sample >= static_cast<int64_t>(frames))
            fault = "does nothing: it starts after " + endText(frames, sampleRate);
        else if (kestraMode) {
            const double seconds = static_cast<double>(event.sample) / sampleRate;
            if (const auto cut = longSliceFault(note, *kestraMode, tempo.tempoAtSeconds(seconds)))
                fault = "is cut short: " + *cut;
        }
        if (fault.empty())
            continue;
        Idle& entry = idle[note];
        if (entry.count++ == 0) {
            entry.first = event.sample;
            entry.fault = fault;
        }
    }
    std::vector<std::string> found;
    for (const auto& [note, entry] : idle) {
        char when[64];
        std::snprintf(when, sizeof when, "first at %.2f s",
                      static_cast<double>(entry.first) / sampleRate);
        found.push_back("note " + std::to_string(note) + " of " + fileName + " (" +
                        std::to_string(entry.count) + (entry.count == 1 ? " time, " : " times, ") +
                        when + ") " + entry.fault);
    }
    return found;
}

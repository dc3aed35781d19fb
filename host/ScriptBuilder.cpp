// SPDX-License-Identifier: MIT
#include "host/ScriptBuilder.h"

#include "host/RenderError.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDefaultTempo = 120.0;

// Events that far beyond any input are simply never reached; the limit keeps the rounding
// defined for absurd MIDI file times.
constexpr double kLatestSample = 1e15;

int64_t sampleAtSeconds(double seconds, int sampleRate) {
    return std::llround(std::min(seconds * sampleRate, kLatestSample));
}

int64_t sampleAt(const TimePoint& point, const TempoMap& tempo, int sampleRate) {
    return sampleAtSeconds(point.inSeconds ? point.value : tempo.secondsAtBeat(point.value),
                           sampleRate);
}

} // namespace

TempoMap tempoMapFor(const RenderJob& job, const MidiFile* midi) {
    if (job.tempo)
        return TempoMap(*job.tempo);
    if (midi && midi->ticksPerQuarter > 0 && !midi->tempoChanges.empty()) {
        std::vector<TempoChange> changes;
        for (const MidiTempoEvent& event : midi->tempoChanges)
            changes.push_back({static_cast<double>(event.tick) / midi->ticksPerQuarter,
                               60e6 / event.microsecondsPerQuarter});
        return TempoMap(std::move(changes));
    }
    return TempoMap(kDefaultTempo);
}

RenderScript scriptFor(const RenderJob& job, const MidiFile* midi, const TempoMap& tempo,
                       int sampleRate) {
    RenderScript script;
    for (const NoteTrigger& note : job.notes) {
        const int64_t on = sampleAt(note.start, tempo, sampleRate);
        const int64_t off = sampleAt(note.end, tempo, sampleRate);
        if (off <= on)
            throw RenderError("note " + std::to_string(note.note) + " ends before it starts");
        script.addNote(note.note, on, off);
        script.addRegion({on, off, "note " + std::to_string(note.note)});
    }
    for (const PadGesture& pad : job.pads) {
        const int64_t start = sampleAt(pad.start, tempo, sampleRate);
        const int64_t end = sampleAt(pad.end, tempo, sampleRate);
        if (end <= start)
            throw RenderError("a pad gesture ends before it starts");
        script.addPadGesture(pad, start, end, job.blockSize);
        script.addRegion({start, end, pad.reverse ? "pad, reverse" : "pad"});
    }
    if (midi) {
        for (const MidiMessage& message : midi->messages) {
            const double seconds =
                midi->ticksPerQuarter > 0
                    ? tempo.secondsAtBeat(static_cast<double>(message.tick) / midi->ticksPerQuarter)
                    : static_cast<double>(message.tick) / midi->ticksPerSecond;
            script.addMidi(sampleAtSeconds(seconds, sampleRate), message.bytes);
        }
    }
    script.finish();
    return script;
}

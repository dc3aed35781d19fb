// SPDX-License-Identifier: MIT
// The host's tempo over time: a constant tempo, or the steps of a MIDI file's tempo map.
// Converts between beats (quarter notes) and seconds by summing the constant-tempo stretches.
#pragma once

#include <vector>

struct TempoChange {
    double beat = 0.0;
    double bpm = 120.0;
};

class TempoMap {
public:
    explicit TempoMap(double bpm);
    // Changes in any order; the tempo before the first change is that change's tempo.
    // A change at the same beat as an earlier one replaces it.
    explicit TempoMap(std::vector<TempoChange> changes);

    double secondsAtBeat(double beat) const;
    double beatAtSeconds(double seconds) const;
    double tempoAtSeconds(double seconds) const;

private:
    struct Stretch {
        double beat;
        double seconds;
        double bpm;
    };
    const Stretch& stretchAtSeconds(double seconds) const;

    std::vector<Stretch> stretches;
};

// SPDX-License-Identifier: MIT
#include "host/TempoMap.h"

#include <algorithm>

TempoMap::TempoMap(double bpm) : stretches{{0.0, 0.0, bpm}} {}

TempoMap::TempoMap(std::vector<TempoChange> changes) {
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.beat < b.beat; });
    if (changes.empty())
        changes.push_back({0.0, 120.0});
    stretches.push_back({0.0, 0.0, changes.front().bpm});
    for (const TempoChange& change : changes) {
        Stretch& last = stretches.back();
        if (change.beat <= last.beat) {
            last.bpm = change.bpm;
            continue;
        }
        const double seconds = last.seconds + (change.beat - last.beat) * 60.0 / last.bpm;
        stretches.push_back({change.beat, seconds, change.bpm});
    }
}

double TempoMap::secondsAtBeat(double beat) const {
    auto stretch = std::upper_bound(stretches.begin(), stretches.end(), beat,
                                    [](double b, const Stretch& s) { return b < s.beat; });
    const Stretch& s = stretch == stretches.begin() ? stretches.front() : *std::prev(stretch);
    return s.seconds + (beat - s.beat) * 60.0 / s.bpm;
}

const TempoMap::Stretch& TempoMap::stretchAtSeconds(double seconds) const {
    auto stretch = std::upper_bound(stretches.begin(), stretches.end(), seconds,
                                    [](double t, const Stretch& s) { return t < s.seconds; });
    return stretch == stretches.begin() ? stretches.front() : *std::prev(stretch);
}

double TempoMap::beatAtSeconds(double seconds) const {
    const Stretch& s = stretchAtSeconds(seconds);
    return s.beat + (seconds - s.seconds) * s.bpm / 60.0;
}

double TempoMap::tempoAtSeconds(double seconds) const {
    return stretchAtSeconds(seconds).bpm;
}

// SPDX-License-Identifier: MIT
// Triggers of a job that cannot do what they ask: a note the repeat mode gives no slice, a note
// or a pad gesture that starts after the input has ended, and a note whose slice at the tempo
// of its start is longer than the two seconds a slice holds (it repeats two seconds). Each
// comes back as a sentence naming it, for a warning.
#pragma once

#include "host/RenderJob.h"
#include "host/RenderScript.h"
#include "host/TempoMap.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// kestraMode: Kestra's repeat mode during the render (0 divisions, 1 fine, 2 pitched), or none
// for another plug-in, whose notes are not judged. frames: the length of the input.
std::vector<std::string> idleTriggers(const RenderJob& job, std::optional<int> kestraMode,
                                      const TempoMap& tempo, int sampleRate, std::size_t frames);

// The same for the notes of a MIDI file (its events at their samples): one sentence per note
// number that does nothing or asks for too long a slice, with how often and when first.
std::vector<std::string> idleMidiNotes(const std::vector<TimedMidiEvent>& events,
                                       const std::string& fileName, std::optional<int> kestraMode,
                                       const TempoMap& tempo, int sampleRate, std::size_t frames);

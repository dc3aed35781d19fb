// SPDX-License-Identifier: MIT
// Turns a job's triggers (notes, pad gestures, a MIDI file) into a RenderScript in samples.
#pragma once

#include "host/MidiFile.h"
#include "host/RenderJob.h"
#include "host/RenderScript.h"
#include "host/TempoMap.h"

// The host tempo for the job: --tempo when given, else the MIDI file's tempo map (a file in
// musical time), else 120 beats per minute.
TempoMap tempoMapFor(const RenderJob& job, const MidiFile* midi);

// Throws RenderError for a note or pad whose end, once converted, is not after its start.
RenderScript scriptFor(const RenderJob& job, const MidiFile* midi, const TempoMap& tempo,
                       int sampleRate);

// SPDX-License-Identifier: MIT
// The programs a fresh bank holds. Program 0 is the fresh "Initpatch" (every value 0), so a new
// instance sounds as it always has; programs 1 to kNumFactoryPrograms hold repeats named for
// what they play; the rest are fresh. A bank or program chunk from the host replaces them like
// any other programs.
//
// Each factory program holds its mode, slice, direction, filter and resonance with the repeat
// switch off: selecting one never silences a track (a switch that is on when audio arrives would
// repeat the empty rings). The switch, its automation or the pad plays the program's repeat. The
// slice lengths in the names are beats at the host's tempo, or repeat rates in the pitched mode.
#pragma once

#include "core/ProgramBank.h"

constexpr int32_t kNumFactoryPrograms = 15;

// Writes what program `program` (0..kNumPrograms - 1) of a fresh bank shows: its name and its
// parameter values. The rest of a fresh program's record is zero; it is left as it is here.
void writeFactoryNameAndValues(ProgramRecord& record, int32_t program);

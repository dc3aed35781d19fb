// SPDX-License-Identifier: MIT
// StateCodec: the state a host stores for an instance, one layout for CLAP, VST 3 and LV2 (the
// VST 2 chunk is the bank itself and keeps that layout). Little-endian words:
//
// | offset | size | content                                                   |
// |--------|------|-----------------------------------------------------------|
// | 0      | 4    | "KSTS"                                                    |
// | 4      | 4    | layout version, 2                                         |
// | 8      | 4    | the current program, 0..127                               |
// | 12     | 4    | how many program entries follow, 0..128                   |
// | 16     | ...  | the entries, in rising program order                      |
//
// An entry is the program's number (4 bytes), its form (4 bytes), then the program: form 0 is
// the name's 24 bytes and the ten parameter values, the rest of the record being the fresh
// program's; form 1 is the whole 3076-byte record. A program equal to the fresh program
// ("Initpatch", all zero) has no entry. A typical state is a kilobyte or two.
//
// load also reads what 1.0.0 saved: the CLAP layout ("KSTB", version 1, the bank's size, the
// current program, the bank), the VST 3 layout ("KSTA", version 1, the bank's size, the bank;
// the current program stays as it is) and a bare VST 2 bank chunk. It checks the whole input
// before it changes anything: short, long or foreign data is refused and leaves the instance
// as it was.
//
// Threads: the host's main thread. save reads each value whole, so the audio thread may set
// parameters meanwhile.
#pragma once

#include "core/RepeatInstance.h"

#include <cstddef>
#include <span>
#include <vector>

class StateCodec {
public:
    // No state is larger than this (1.0.0's CLAP layout); a reader may stop there.
    static constexpr std::size_t kMaxStateSize = 16 + std::size_t(kBankChunkSize);

    // The instance's state; empty only when memory ran out.
    static std::vector<std::byte> save(const RepeatInstance& instance);
    // Takes a state saved by any format; false (nothing changed) for data it does not accept.
    static bool load(RepeatInstance& instance, std::span<const std::byte> state);
};

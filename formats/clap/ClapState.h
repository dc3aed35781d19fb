// SPDX-License-Identifier: MIT
// Kestra's CLAP state: a 16-byte header of its own, then the instance's bank bytes exactly as the
// VST 2 bank chunk holds them, so a bank moves between the formats unchanged.
//
//   bytes 0..3    "KSTB"
//   bytes 4..7    header version, 1 (little-endian, as every number below)
//   bytes 8..11   the byte count of the bank that follows (393728)
//   bytes 12..15  the current program (0..127)
//   bytes 16..    the bank
//
// A later layout gets a new version number. A load reads the whole stream before it changes
// anything: a stream that ends early, goes on past the bank, fails, or carries another header,
// version, size or program is refused and the instance is left as it was.
#pragma once

#include "platform/clap/ClapAbi.h"

#include <cstdint>

class RepeatInstance;

namespace clapstate {

constexpr char kMagic[4] = {'K', 'S', 'T', 'B'};
constexpr uint32_t kHeaderVersion = 1;
constexpr uint32_t kHeaderSize = 16;

bool save(RepeatInstance& instance, const clap::OutputStream& stream);
bool load(RepeatInstance& instance, const clap::InputStream& stream);

} // namespace clapstate

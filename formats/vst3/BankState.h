// SPDX-License-Identifier: MIT
// The VST 3 component state: a 12-byte header, then the bank exactly as the VST 2 bank chunk
// holds it, so a bank moves between the formats unchanged.
//
// | offset | size | content                                     |
// |--------|------|---------------------------------------------|
// | 0      | 4    | "KSTA"                                      |
// | 4      | 4    | layout version, 1, little-endian            |
// | 8      | 4    | size of the bank that follows, little-endian |
// | 12     | n    | the bank chunk bytes                        |
#pragma once

#include "platform/vst3/Vst3Base.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestra_vst3 {

inline constexpr std::size_t kStateHeaderSize = 12;
inline constexpr uint32_t kStateVersion = 1;

// Writes the header and the bank; false when the stream takes less than all of it.
bool writeBankState(vst3::IBStream& stream, std::span<const uint8_t> bank);

// Reads a state of a bank of exactly bank.size() bytes into bank. False, with bank's content
// unspecified, for a stream that ends early, holds more after the bank, or has another header.
bool readBankState(vst3::IBStream& stream, std::span<uint8_t> bank);

} // namespace kestra_vst3

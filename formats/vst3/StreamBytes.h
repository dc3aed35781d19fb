// SPDX-License-Identifier: MIT
// Whole byte strings through a host's IBStream, which may move fewer bytes per call than asked.
#pragma once

#include "platform/vst3/Vst3Base.h"

#include <cstddef>
#include <span>
#include <vector>

namespace kestra_vst3 {

// Writes every byte; false when the stream takes less than all of them.
bool writeStream(vst3::IBStream& stream, std::span<const std::byte> bytes);

// Reads the stream to its end into bytes; false for a stream longer than limit bytes or one that
// fails (bytes' content is then unspecified).
bool readStream(vst3::IBStream& stream, std::size_t limit, std::vector<std::byte>& bytes);

} // namespace kestra_vst3

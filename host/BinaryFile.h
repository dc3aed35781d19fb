// SPDX-License-Identifier: MIT
// Whole-file reads for the small binary files the renderer takes (MIDI, presets).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file's bytes; throws RenderError naming the file (described as `what`) when it is
// missing, unreadable or larger than `limit` bytes.
std::vector<uint8_t> readBinaryFile(const std::string& path, const std::string& what,
                                    std::size_t limit = std::size_t{64} << 20);

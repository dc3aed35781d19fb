// SPDX-License-Identifier: MIT
// Run-length compressed BMP pictures (BI_RLE8 and BI_RLE4, as paint programs write them when
// asked for compression), expanded into the uncompressed 8-bit palette BMP of the same picture,
// which the decoder then reads as it reads any other. The input is untrusted: every read is
// checked against its end and every write against the picture, and the work is bounded by the
// input's length and the picture's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kBmpCompressionRle8 = 1;
constexpr uint32_t kBmpCompressionRle4 = 2;

// Whether data is a BMP with a Windows info header whose pixels are run-length compressed.
bool isRunLengthBmp(const uint8_t* data, std::size_t size);

// The same picture as an uncompressed bottom-up 8-bit BMP with a full 256-entry palette (entries
// the file does not give are black). Pixels the runs leave out (a delta jump, an early end of
// line or of the picture) take palette entry 0. Empty when the file is not a run-length BMP the
// expansion can read: a side of 0 or more than maxSide, top-down rows (which the compression does
// not allow), a palette outside the file, a bit count that is not the compression's, or runs
// that stop before their end-of-picture mark.
std::vector<uint8_t> expandRunLengthBmp(const uint8_t* data, std::size_t size, int maxSide);

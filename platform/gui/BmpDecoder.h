// SPDX-License-Identifier: MIT
// Decodes Windows BMP files, which come from skin folders anyone can edit: treated as untrusted.
#pragma once

#include "platform/gui/Surface.h"

#include <cstddef>
#include <cstdint>

// Largest width and height accepted, checked from the header before any pixel is decoded.
constexpr int kMaxBitmapSide = 4096;
// Largest file read: a 4096 x 4096 32-bit image and a generous header.
constexpr std::size_t kMaxBitmapFileSize = std::size_t(kMaxBitmapSide) * kMaxBitmapSide * 4 + 65536;

// The decoded picture, opaque; an empty surface for anything that is not a BMP the decoder
// understands (truncated, too large, another format). Uncompressed, bit-field and run-length
// (RLE8, RLE4) pixels are read.
Surface decodeBmp(const uint8_t* data, std::size_t size);
// Reads and decodes a file; an empty surface when it cannot be read.
Surface loadBmpFile(const char* path);

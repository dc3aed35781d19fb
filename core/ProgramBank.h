// SPDX-License-Identifier: MIT
// Programs: a name and a block of parameter values. One program record is also the program
// chunk and the bank of 128 records is the bank chunk a host stores in its own files, so the
// record's layout is a file format: little-endian, IEEE 754 single-precision floats, no padding.
#pragma once

#include "core/ControlTable.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

constexpr int32_t kNumPrograms = 128;
constexpr int kProgramNameSize = 24; // 23 characters and the terminator
constexpr int kProgramReservedSize = 2048;
constexpr int kProgramValueCount = 250;

struct ProgramRecord {
    char name[kProgramNameSize];
    int32_t spare;
    uint8_t reserved[kProgramReservedSize];
    float values[kProgramValueCount]; // 0..9 are the parameters
};

static_assert(std::endian::native == std::endian::little, "chunks are little-endian records");
static_assert(std::is_trivially_copyable_v<ProgramRecord>);
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);
static_assert(offsetof(ProgramRecord, name) == 0);
static_assert(offsetof(ProgramRecord, spare) == 24);
static_assert(offsetof(ProgramRecord, reserved) == 28);
static_assert(offsetof(ProgramRecord, values) == 2076);
static_assert(sizeof(ProgramRecord) == 3076);
static_assert(kNumParams <= kProgramValueCount);

constexpr int32_t kProgramChunkSize = sizeof(ProgramRecord);
constexpr int32_t kBankChunkSize = kProgramChunkSize * kNumPrograms;
static_assert(kBankChunkSize == 393728);

// A fresh program: named "Initpatch", everything else zero (the name's bytes after its
// terminator and the reserved block included, so fresh chunks are reproducible).
void initProgram(ProgramRecord& program);

// The name as text: at most 23 characters, whatever the record holds after a chunk load.
void copyProgramName(const ProgramRecord& program, char* text);
// Stores text as the name, cut to 23 characters; the bytes after the terminator are zeroed.
void setProgramName(ProgramRecord& program, const char* text);

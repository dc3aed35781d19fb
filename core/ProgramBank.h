// SPDX-License-Identifier: MIT
// Programs: a name and a block of parameter values. One program record is also the program
// chunk and the bank of 128 records is the bank chunk a host stores in its own files, so the
// record's layout is a file format: little-endian, IEEE 754 single-precision floats, no padding.
#pragma once

#include "core/ControlTable.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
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

// The name every fresh program has.
constexpr char kFreshProgramName[] = "Initpatch";

// A fresh program: named kFreshProgramName, everything else zero (the name's bytes after its
// terminator and the reserved block included, so fresh chunks are reproducible).
void initProgram(ProgramRecord& program);

// The name as text: at most 23 characters, whatever the record holds after a chunk load.
void copyProgramName(const ProgramRecord& program, char* text);
// Stores text as the name, cut to 23 characters; the bytes after the terminator are zeroed.
void setProgramName(ProgramRecord& program, const char* text);

// The bank: kNumPrograms records, whose bytes are the bank chunk, filled with the fresh and the
// factory programs (core/FactoryPrograms.h). Construction writes only what a program shows, its
// name and its parameter values; the record's unused bytes (the spare word, the reserved block
// and the values after the parameters), zero in every fresh program, are written when the
// record's bytes are first handed out whole (bytes, recordBytes) or loaded, and read as zero
// until then. So a new instance does not clear the bank's 393 KB. The records are ordinary heap
// memory, not zero pages from the system: every page of the bank holds a record's name, so zero
// pages would cost a page fault each at construction, more than clearing them did.
//
// Parameter values are stored and read as single floats (relaxed atomics): the audio thread
// writes the current program's while the host's main thread copies or loads the bank. Every
// other call comes from the host's main or user-interface thread, one at a time.
class ProgramBank {
public:
    ProgramBank();
    ProgramBank(const ProgramBank&) = delete;
    ProgramBank& operator=(const ProgramBank&) = delete;

    // False when the records could not be allocated; such a bank must not be used.
    bool isUsable() const { return records_ != nullptr; }

    // Parameter values, program 0..kNumPrograms - 1 and parameter 0..kNumParams - 1. Any thread.
    float value(int32_t program, int32_t parameter) const;
    void setValue(int32_t program, int32_t parameter, float value);
    // The program's name (at most 23 characters and the terminator), as copyProgramName gives it.
    void copyName(int32_t program, char* text) const;
    void setName(int32_t program, const char* text);

    // The live bytes of the whole bank (kBankChunkSize) or of one record (kProgramChunkSize),
    // their unused bytes written first.
    std::span<const std::byte> bytes();
    std::span<const std::byte> recordBytes(int32_t program);
    // Copies count records from program first on into to (any alignment), each parameter value
    // read as one float, the unused bytes not yet written as zeros. Writes nothing in the bank.
    void copyRecords(int32_t first, int32_t count, std::byte* to) const;
    // Replaces count records from program first on with bytes saved before (any alignment),
    // each parameter value stored as one float. Bytes that are the records' own (a host handing
    // back what bytes or recordBytes gave it) are left as they are.
    void loadRecords(int32_t first, int32_t count, const std::byte* from);

private:
    void writeUnusedBytes(int32_t program);

    std::unique_ptr<ProgramRecord[]> records_;
    // Per record: its unused bytes are written (release after the writes, acquire before a read).
    std::atomic<bool> unusedWritten_[kNumPrograms] = {};
};

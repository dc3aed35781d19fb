// SPDX-License-Identifier: MIT
#include "formats/clap/ClapState.h"

#include "core/RepeatInstance.h"

#include <cstring>
#include <memory>
#include <new>

namespace clapstate {

namespace {

void putWord(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t word(const uint8_t* bytes) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return value;
}

// Writes every byte; a host stream may take fewer bytes per call than offered.
bool writeAll(const clap::OutputStream& stream, const uint8_t* bytes, uint64_t size) {
    while (size > 0) {
        const int64_t written = stream.write(&stream, bytes, size);
        if (written <= 0 || static_cast<uint64_t>(written) > size)
            return false;
        bytes += written;
        size -= static_cast<uint64_t>(written);
    }
    return true;
}

// Reads exactly size bytes; a host stream may hand fewer bytes per call than asked.
bool readAll(const clap::InputStream& stream, uint8_t* bytes, uint64_t size) {
    while (size > 0) {
        const int64_t read = stream.read(&stream, bytes, size);
        if (read <= 0 || static_cast<uint64_t>(read) > size)
            return false;
        bytes += read;
        size -= static_cast<uint64_t>(read);
    }
    return true;
}

// True when the stream has ended cleanly: nothing after the bank, and no error.
bool atEnd(const clap::InputStream& stream) {
    uint8_t extra = 0;
    return stream.read(&stream, &extra, 1) == 0;
}

} // namespace

bool save(RepeatInstance& instance, const clap::OutputStream& stream) {
    if (!stream.write)
        return false;
    uint8_t header[kHeaderSize];
    std::memcpy(header, kMagic, sizeof kMagic);
    putWord(header + 4, kHeaderVersion);
    putWord(header + 8, static_cast<uint32_t>(kBankChunkSize));
    putWord(header + 12, static_cast<uint32_t>(instance.program()));
    // Main thread: a copy, as the audio thread may be setting parameter values meanwhile.
    std::unique_ptr<uint8_t[]> bank(new (std::nothrow) uint8_t[kBankChunkSize]);
    if (!bank)
        return false;
    instance.copyBank(bank.get());
    return writeAll(stream, header, sizeof header) && writeAll(stream, bank.get(), kBankChunkSize);
}

bool load(RepeatInstance& instance, const clap::InputStream& stream) {
    if (!stream.read)
        return false;
    uint8_t header[kHeaderSize];
    if (!readAll(stream, header, sizeof header))
        return false;
    const uint32_t program = word(header + 12);
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0 || word(header + 4) != kHeaderVersion ||
        word(header + 8) != static_cast<uint32_t>(kBankChunkSize) ||
        program >= static_cast<uint32_t>(kNumPrograms))
        return false;
    // Main thread: the bank is read whole into its own buffer before the instance sees it.
    std::unique_ptr<uint8_t[]> bank(new (std::nothrow) uint8_t[kBankChunkSize]);
    if (!bank || !readAll(stream, bank.get(), kBankChunkSize) || !atEnd(stream))
        return false;
    if (!instance.loadBank(bank.get(), kBankChunkSize))
        return false;
    instance.setProgram(static_cast<int32_t>(program));
    return true;
}

} // namespace clapstate

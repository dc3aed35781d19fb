// SPDX-License-Identifier: MIT
#include "formats/vst3/BankState.h"

#include <cstring>

namespace kestra_vst3 {
namespace {

constexpr char kMagic[4] = {'K', 'S', 'T', 'A'};

void putWord(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t wordAt(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}

// Reads until size bytes have come or the stream gives no more; answers how many came.
std::size_t readFully(vst3::IBStream& stream, uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::size_t wanted = size - done;
        const int32_t chunk = wanted > 0x40000000u ? 0x40000000 : static_cast<int32_t>(wanted);
        int32_t got = 0;
        if (stream.read(data + done, chunk, &got) != vst3::kResultOk || got <= 0 || got > chunk)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool writeFully(vst3::IBStream& stream, const uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::size_t wanted = size - done;
        const int32_t chunk = wanted > 0x40000000u ? 0x40000000 : static_cast<int32_t>(wanted);
        int32_t put = 0;
        if (stream.write(const_cast<uint8_t*>(data + done), chunk, &put) != vst3::kResultOk ||
            put <= 0 || put > chunk)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace

bool writeBankState(vst3::IBStream& stream, std::span<const uint8_t> bank) {
    uint8_t header[kStateHeaderSize];
    std::memcpy(header, kMagic, sizeof kMagic);
    putWord(header + 4, kStateVersion);
    putWord(header + 8, static_cast<uint32_t>(bank.size()));
    return writeFully(stream, header, sizeof header) &&
           writeFully(stream, bank.data(), bank.size());
}

bool readBankState(vst3::IBStream& stream, std::span<uint8_t> bank) {
    uint8_t header[kStateHeaderSize];
    if (readFully(stream, header, sizeof header) != sizeof header)
        return false;
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0 || wordAt(header + 4) != kStateVersion ||
        wordAt(header + 8) != bank.size())
        return false;
    if (readFully(stream, bank.data(), bank.size()) != bank.size())
        return false;
    uint8_t beyond = 0;
    return readFully(stream, &beyond, 1) == 0;
}

} // namespace kestra_vst3

// SPDX-License-Identifier: MIT
#include "plugin/StateCodec.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace {

constexpr char kMagic[4] = {'K', 'S', 'T', 'S'};
constexpr uint32_t kVersion = 2;
constexpr std::size_t kHeaderSize = 16;

constexpr char kClapMagic[4] = {'K', 'S', 'T', 'B'};
constexpr char kVst3Magic[4] = {'K', 'S', 'T', 'A'};
constexpr uint32_t kLegacyVersion = 1;
constexpr std::size_t kClapHeaderSize = 16;
constexpr std::size_t kVst3HeaderSize = 12;

enum EntryForm : uint32_t { kNameAndParameters = 0, kWholeRecord = 1 };
constexpr std::size_t kEntryHeaderSize = 8;
constexpr std::size_t kValuesOffset = offsetof(ProgramRecord, values);
constexpr std::size_t kParameterBytes = sizeof(float) * kNumParams;
constexpr std::size_t kCompactSize = kProgramNameSize + kParameterBytes;

void putWord(std::vector<std::byte>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::byte>(value >> (8 * i)));
}

uint32_t wordAt(const std::byte* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::to_integer<uint32_t>(at[i]) << (8 * i);
    return value;
}

void append(std::vector<std::byte>& out, const std::byte* bytes, std::size_t size) {
    out.insert(out.end(), bytes, bytes + size);
}

const ProgramRecord& freshProgram() {
    static const ProgramRecord fresh = [] {
        ProgramRecord record;
        initProgram(record);
        return record;
    }();
    return fresh;
}

const std::byte* bytesOf(const ProgramRecord& record) {
    return reinterpret_cast<const std::byte*>(&record);
}

// True when the record differs from the fresh program only in its name and parameters.
bool isCompact(const std::byte* record) {
    const std::byte* fresh = bytesOf(freshProgram());
    return std::memcmp(record + kProgramNameSize, fresh + kProgramNameSize,
                       kValuesOffset - kProgramNameSize) == 0 &&
           std::memcmp(record + kValuesOffset + kParameterBytes,
                       fresh + kValuesOffset + kParameterBytes,
                       kProgramChunkSize - kValuesOffset - kParameterBytes) == 0;
}

// A whole bank, read from a state of either layout.
struct DecodedState {
    std::unique_ptr<std::byte[]> bank;
    std::optional<int32_t> program; // absent: the current program stays
};

std::unique_ptr<std::byte[]> newBank() {
    return std::unique_ptr<std::byte[]>(new (std::nothrow) std::byte[kBankChunkSize]);
}

std::optional<DecodedState> decodeCurrent(std::span<const std::byte> state) {
    if (state.size() < kHeaderSize || wordAt(state.data() + 4) != kVersion)
        return std::nullopt;
    const uint32_t program = wordAt(state.data() + 8);
    const uint32_t entries = wordAt(state.data() + 12);
    if (program >= uint32_t(kNumPrograms) || entries > uint32_t(kNumPrograms))
        return std::nullopt;
    DecodedState decoded{newBank(), static_cast<int32_t>(program)};
    if (!decoded.bank)
        return std::nullopt;
    for (int32_t p = 0; p < kNumPrograms; ++p)
        std::memcpy(decoded.bank.get() + std::size_t(p) * kProgramChunkSize,
                    bytesOf(freshProgram()), kProgramChunkSize);

    std::size_t at = kHeaderSize;
    int64_t previous = -1;
    for (uint32_t e = 0; e < entries; ++e) {
        if (state.size() - at < kEntryHeaderSize)
            return std::nullopt;
        const uint32_t index = wordAt(state.data() + at);
        const uint32_t form = wordAt(state.data() + at + 4);
        at += kEntryHeaderSize;
        if (index >= uint32_t(kNumPrograms) || int64_t(index) <= previous)
            return std::nullopt;
        previous = index;
        std::byte* record = decoded.bank.get() + std::size_t(index) * kProgramChunkSize;
        if (form == kWholeRecord) {
            if (state.size() - at < std::size_t(kProgramChunkSize))
                return std::nullopt;
            std::memcpy(record, state.data() + at, kProgramChunkSize);
            at += kProgramChunkSize;
        } else if (form == kNameAndParameters) {
            if (state.size() - at < kCompactSize)
                return std::nullopt;
            std::memcpy(record, state.data() + at, kProgramNameSize);
            std::memcpy(record + kValuesOffset, state.data() + at + kProgramNameSize,
                        kParameterBytes);
            at += kCompactSize;
        } else {
            return std::nullopt;
        }
    }
    if (at != state.size())
        return std::nullopt;
    return decoded;
}

// 1.0.0's layouts and the bare bank: a header of headerSize bytes (or none), then the bank.
std::optional<DecodedState> decodeBank(std::span<const std::byte> state, std::size_t headerSize,
                                       std::optional<int32_t> program) {
    if (state.size() != headerSize + std::size_t(kBankChunkSize))
        return std::nullopt;
    DecodedState decoded{newBank(), program};
    if (!decoded.bank)
        return std::nullopt;
    std::memcpy(decoded.bank.get(), state.data() + headerSize, kBankChunkSize);
    return decoded;
}

std::optional<DecodedState> decode(std::span<const std::byte> state) {
    auto hasMagic = [&](const char(&magic)[4]) {
        return state.size() >= 4 && std::memcmp(state.data(), magic, 4) == 0;
    };
    if (hasMagic(kMagic))
        return decodeCurrent(state);
    const bool legacyHeader = state.size() >= kClapHeaderSize &&
                              wordAt(state.data() + 4) == kLegacyVersion &&
                              wordAt(state.data() + 8) == uint32_t(kBankChunkSize);
    if (hasMagic(kClapMagic) && legacyHeader) {
        const uint32_t program = wordAt(state.data() + 12);
        if (program >= uint32_t(kNumPrograms))
            return std::nullopt;
        return decodeBank(state, kClapHeaderSize, static_cast<int32_t>(program));
    }
    if (hasMagic(kVst3Magic) && legacyHeader)
        return decodeBank(state, kVst3HeaderSize, std::nullopt);
    // A bare bank has no header of its own: its size alone says what it is.
    return decodeBank(state, 0, std::nullopt);
}

} // namespace

std::vector<std::byte> StateCodec::save(const RepeatInstance& instance) {
    std::unique_ptr<std::byte[]> bank = newBank();
    if (!bank)
        return {};
    instance.copyBank(bank.get());
    std::vector<std::byte> state;
    try {
        state.reserve(kHeaderSize + 2 * (kEntryHeaderSize + kProgramChunkSize));
        append(state, reinterpret_cast<const std::byte*>(kMagic), sizeof kMagic);
        putWord(state, kVersion);
        putWord(state, static_cast<uint32_t>(instance.program()));
        putWord(state, 0); // the entry count, filled in below
        uint32_t entries = 0;
        for (int32_t p = 0; p < kNumPrograms; ++p) {
            const std::byte* record = bank.get() + std::size_t(p) * kProgramChunkSize;
            if (std::memcmp(record, bytesOf(freshProgram()), kProgramChunkSize) == 0)
                continue;
            ++entries;
            putWord(state, static_cast<uint32_t>(p));
            if (isCompact(record)) {
                putWord(state, kNameAndParameters);
                append(state, record, kProgramNameSize);
                append(state, record + kValuesOffset, kParameterBytes);
            } else {
                putWord(state, kWholeRecord);
                append(state, record, kProgramChunkSize);
            }
        }
        for (int i = 0; i < 4; ++i)
            state[12 + i] = static_cast<std::byte>(entries >> (8 * i));
    } catch (const std::bad_alloc&) {
        return {};
    }
    return state;
}

bool StateCodec::load(RepeatInstance& instance, std::span<const std::byte> state) {
    std::optional<DecodedState> decoded = decode(state);
    if (!decoded || !instance.loadBank(decoded->bank.get(), kBankChunkSize))
        return false;
    if (decoded->program)
        instance.setProgram(*decoded->program);
    return true;
}

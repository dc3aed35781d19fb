// SPDX-License-Identifier: MIT
#include "core/ProgramBank.h"

#include "core/FactoryPrograms.h"

#include <cstring>
#include <new>

namespace {

constexpr std::size_t kNameBytes = offsetof(ProgramRecord, spare);
constexpr std::size_t kValuesOffset = offsetof(ProgramRecord, values);
constexpr std::size_t kParameterBytes = sizeof(float) * kNumParams;
// The unused bytes of a record: the spare word and the reserved block, then the values after
// the parameters.
constexpr std::size_t kUnusedStart = kNameBytes;
constexpr std::size_t kUnusedSize = kValuesOffset - kNameBytes;
constexpr std::size_t kUnusedValuesStart = kValuesOffset + kParameterBytes;
constexpr std::size_t kUnusedValuesSize = kProgramChunkSize - kUnusedValuesStart;

float loadValue(const ProgramRecord& record, int32_t parameter) {
    return std::atomic_ref<float>(const_cast<float&>(record.values[parameter]))
        .load(std::memory_order_relaxed);
}

void storeValue(ProgramRecord& record, int32_t parameter, float value) {
    std::atomic_ref<float>(record.values[parameter]).store(value, std::memory_order_relaxed);
}

} // namespace

void initProgram(ProgramRecord& program) {
    std::memset(&program, 0, sizeof program);
    setProgramName(program, kFreshProgramName);
}

void copyProgramName(const ProgramRecord& program, char* text) {
    const std::size_t length = strnlen(program.name, kProgramNameSize - 1);
    std::memcpy(text, program.name, length);
    text[length] = 0;
}

void setProgramName(ProgramRecord& program, const char* text) {
    const std::size_t length = strnlen(text, kProgramNameSize - 1);
    std::memset(program.name, 0, sizeof program.name);
    std::memcpy(program.name, text, length);
}

ProgramBank::ProgramBank() : records_(new (std::nothrow) ProgramRecord[kNumPrograms]) {
    if (!records_)
        return;
    for (int32_t p = 0; p < kNumPrograms; ++p)
        writeFactoryNameAndValues(records_[p], p);
}

float ProgramBank::value(int32_t program, int32_t parameter) const {
    return loadValue(records_[program], parameter);
}

void ProgramBank::setValue(int32_t program, int32_t parameter, float value) {
    storeValue(records_[program], parameter, value);
}

void ProgramBank::copyName(int32_t program, char* text) const {
    copyProgramName(records_[program], text);
}

void ProgramBank::setName(int32_t program, const char* text) {
    setProgramName(records_[program], text);
}

void ProgramBank::writeUnusedBytes(int32_t program) {
    if (unusedWritten_[program].load(std::memory_order_acquire))
        return;
    auto* record = reinterpret_cast<std::byte*>(&records_[program]);
    std::memset(record + kUnusedStart, 0, kUnusedSize);
    std::memset(record + kUnusedValuesStart, 0, kUnusedValuesSize);
    unusedWritten_[program].store(true, std::memory_order_release);
}

std::span<const std::byte> ProgramBank::bytes() {
    for (int32_t p = 0; p < kNumPrograms; ++p)
        writeUnusedBytes(p);
    return {reinterpret_cast<const std::byte*>(records_.get()), std::size_t(kBankChunkSize)};
}

std::span<const std::byte> ProgramBank::recordBytes(int32_t program) {
    writeUnusedBytes(program);
    return {reinterpret_cast<const std::byte*>(&records_[program]), std::size_t(kProgramChunkSize)};
}

void ProgramBank::copyRecords(int32_t first, int32_t count, std::byte* to) const {
    for (int32_t p = first; p < first + count; ++p, to += kProgramChunkSize) {
        const ProgramRecord& record = records_[p];
        const auto* from = reinterpret_cast<const std::byte*>(&record);
        std::memcpy(to, from, kNameBytes);
        if (unusedWritten_[p].load(std::memory_order_acquire)) {
            std::memcpy(to + kUnusedStart, from + kUnusedStart, kUnusedSize);
            std::memcpy(to + kUnusedValuesStart, from + kUnusedValuesStart, kUnusedValuesSize);
        } else {
            std::memset(to + kUnusedStart, 0, kUnusedSize);
            std::memset(to + kUnusedValuesStart, 0, kUnusedValuesSize);
        }
        for (int32_t i = 0; i < kNumParams; ++i) {
            const float value = loadValue(record, i);
            std::memcpy(to + kValuesOffset + sizeof(float) * i, &value, sizeof value);
        }
    }
}

void ProgramBank::loadRecords(int32_t first, int32_t count, const std::byte* from) {
    if (from == reinterpret_cast<const std::byte*>(&records_[first]))
        return;
    for (int32_t p = first; p < first + count; ++p, from += kProgramChunkSize) {
        auto* record = reinterpret_cast<std::byte*>(&records_[p]);
        std::memcpy(record, from, kValuesOffset);
        for (int32_t i = 0; i < kNumParams; ++i) {
            float value;
            std::memcpy(&value, from + kValuesOffset + sizeof(float) * i, sizeof value);
            storeValue(records_[p], i, value);
        }
        std::memcpy(record + kUnusedValuesStart, from + kUnusedValuesStart, kUnusedValuesSize);
        unusedWritten_[p].store(true, std::memory_order_release);
    }
}

// SPDX-License-Identifier: MIT
// The program bank over memory that held other bytes before: a fresh bank writes only names and
// parameter values, so every view of its bytes (the live chunk, a copy, a copied program) must
// show the unused bytes as the zeros of a fresh program, and loaded bytes as they were loaded.
#include "core/ProgramBank.h"
#include "core/FactoryPrograms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using Bytes = std::vector<std::byte>;

constexpr std::byte kDirt{0xA5};

// A bank made where a block of its size full of other bytes was just freed: the allocator hands
// that block out again (under the address sanitizer freed blocks wait in quarantine, and the
// bank gets clean memory instead).
std::unique_ptr<ProgramBank> bankOnDirtyMemory() {
    for (int i = 0; i < 4; ++i) {
        auto* dirt = new ProgramRecord[kNumPrograms];
        std::memset(static_cast<void*>(dirt), std::to_integer<int>(kDirt), kBankChunkSize);
        delete[] dirt;
    }
    return std::make_unique<ProgramBank>();
}

// The bank a fresh instance saves, from the record functions alone.
Bytes freshBank() {
    Bytes bank(kBankChunkSize);
    auto* records = reinterpret_cast<ProgramRecord*>(bank.data());
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        initProgram(records[p]);
        writeFactoryNameAndValues(records[p], p);
    }
    return bank;
}

Bytes copyOf(const ProgramBank& bank) {
    Bytes copy(kBankChunkSize, kDirt);
    bank.copyRecords(0, kNumPrograms, copy.data());
    return copy;
}

Bytes liveBytesOf(ProgramBank& bank) {
    const auto bytes = bank.bytes();
    return Bytes(bytes.begin(), bytes.end());
}

TEST(ProgramBankTest, AFreshBankIsTheFreshAndFactoryProgramsInEveryView) {
    auto bank = bankOnDirtyMemory();
    ASSERT_TRUE(bank->isUsable());
    const Bytes expected = freshBank();
    EXPECT_TRUE(copyOf(*bank) == expected) << "a copy before the live bytes were handed out";
    const auto program = bank->recordBytes(7);
    EXPECT_TRUE(
        Bytes(program.begin(), program.end()) ==
        Bytes(expected.begin() + 7 * kProgramChunkSize, expected.begin() + 8 * kProgramChunkSize));
    EXPECT_TRUE(liveBytesOf(*bank) == expected);
    EXPECT_TRUE(copyOf(*bank) == expected) << "a copy after";
}

TEST(ProgramBankTest, LoadedRecordsKeepEveryByteAndCopiedProgramsTakeThemAlong) {
    auto bank = bankOnDirtyMemory();
    // A record whose unused bytes are not zero, as another build or version may save one.
    Bytes record(kProgramChunkSize);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::byte>(i * 7 + 1);
    bank->loadRecords(3, 1, record.data());

    Bytes expected = freshBank();
    std::memcpy(expected.data() + 3 * kProgramChunkSize, record.data(), record.size());
    EXPECT_TRUE(copyOf(*bank) == expected);

    // Program 3 over program 40 (still fresh): every byte goes along.
    Bytes copied(kProgramChunkSize);
    bank->copyRecords(3, 1, copied.data());
    EXPECT_TRUE(copied == record);
    bank->loadRecords(40, 1, copied.data());
    std::memcpy(expected.data() + 40 * kProgramChunkSize, record.data(), record.size());
    EXPECT_TRUE(copyOf(*bank) == expected);
    EXPECT_TRUE(liveBytesOf(*bank) == expected);
}

TEST(ProgramBankTest, ValuesAndNamesAreTheRecordsOwn) {
    auto bank = bankOnDirtyMemory();
    bank->setValue(2, 4, 0.75f);
    bank->setName(2, "A name longer than twenty-three characters");
    char name[kProgramNameSize];
    bank->copyName(2, name);
    EXPECT_STREQ(name, "A name longer than twen");
    EXPECT_EQ(bank->value(2, 4), 0.75f);
    const auto bytes = bank->recordBytes(2);
    const auto* record = reinterpret_cast<const ProgramRecord*>(bytes.data());
    EXPECT_EQ(record->values[4], 0.75f);
    EXPECT_EQ(std::memcmp(record->name, "A name longer than twen", kProgramNameSize), 0)
        << "the rest of the name field is zero";
}

} // namespace

// SPDX-License-Identifier: MIT
// The .fxp and .fxb containers: the bytes written, the round trip, and refusals.
#include "host/PresetFile.h"
#include "host/RenderError.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

uint32_t bigEndianAt(const std::vector<uint8_t>& bytes, std::size_t offset) {
    return (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) |
           (uint32_t{bytes[offset + 2]} << 8) | uint32_t{bytes[offset + 3]};
}

void putBigEndian(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

BankPreset sampleBank() {
    BankPreset bank;
    bank.fxId = 0x4B535441;
    bank.fxVersion = 1;
    bank.numPrograms = 128;
    bank.currentProgram = 5;
    for (int i = 0; i < 300; ++i)
        bank.chunk.push_back(static_cast<uint8_t>(i * 7));
    return bank;
}

TEST(PresetFile, BankFileHasTheStandardLayout) {
    const auto bytes = writeBankFile(sampleBank());
    ASSERT_EQ(bytes.size(), 160u + 300u);
    const struct {
        std::size_t offset;
        uint32_t value;
    } fields[] = {{0, 0x43636E4B}, {4, 160 - 8 + 300}, {8, 0x46424368}, {12, 2},   {16, 0x4B535441},
                  {20, 1},         {24, 128},          {28, 5},         {156, 300}};
    for (const auto& field : fields)
        EXPECT_EQ(bigEndianAt(bytes, field.offset), field.value) << "offset " << field.offset;
    for (std::size_t i = 32; i < 156; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[160 + 299], static_cast<uint8_t>(299 * 7));
}

TEST(PresetFile, BankRoundTripKeepsEveryField) {
    const BankPreset bank = sampleBank();
    const BankPreset read = readBankFile(writeBankFile(bank));
    EXPECT_TRUE(read.isChunk);
    EXPECT_EQ(read.fxId, bank.fxId);
    EXPECT_EQ(read.fxVersion, bank.fxVersion);
    EXPECT_EQ(read.numPrograms, bank.numPrograms);
    EXPECT_EQ(read.currentProgram, bank.currentProgram);
    EXPECT_EQ(read.chunk, bank.chunk);

    BankPreset versionOne = bank;
    versionOne.currentProgram.reset();
    const auto bytes = writeBankFile(versionOne);
    EXPECT_EQ(bigEndianAt(bytes, 12), 1u);
    EXPECT_FALSE(readBankFile(bytes).currentProgram.has_value());
}

TEST(PresetFile, ProgramRoundTripKeepsNameAndChunk) {
    ProgramPreset program;
    program.fxId = 0x4B535441;
    program.fxVersion = 1;
    program.numParams = 10;
    program.name = "A name of twenty-seven char"; // 27 characters fill the field
    program.chunk = {1, 2, 3, 4, 5};
    const auto bytes = writeProgramFile(program);
    EXPECT_EQ(bytes.size(), 60u + 5u);
    EXPECT_EQ(bigEndianAt(bytes, 8), 0x46504368u); // 'FPCh'
    const ProgramPreset read = readProgramFile(bytes);
    EXPECT_EQ(read.name, program.name);
    EXPECT_EQ(read.chunk, program.chunk);
    EXPECT_EQ(read.numParams, 10);
}

TEST(PresetFile, ReadsParameterForms) {
    // An 'FxCk' program with two parameters, alone and inside an 'FxBk' bank of one program.
    std::vector<uint8_t> program(56 + 8, 0);
    putBigEndian(program, 0, 0x43636E4B);
    putBigEndian(program, 4, static_cast<uint32_t>(program.size() - 8));
    putBigEndian(program, 8, 0x4678436B); // 'FxCk'
    putBigEndian(program, 12, 1);
    putBigEndian(program, 16, 0x41424344);
    putBigEndian(program, 24, 2);
    program[28] = 'P';
    putBigEndian(program, 56, std::bit_cast<uint32_t>(0.25f));
    putBigEndian(program, 60, std::bit_cast<uint32_t>(0.75f));
    const ProgramPreset read = readProgramFile(program);
    EXPECT_FALSE(read.isChunk);
    EXPECT_EQ(read.name, "P");
    EXPECT_EQ(read.parameters, (std::vector<float>{0.25f, 0.75f}));

    std::vector<uint8_t> bank(156, 0);
    putBigEndian(bank, 0, 0x43636E4B);
    putBigEndian(bank, 8, 0x4678426B); // 'FxBk'
    putBigEndian(bank, 12, 1);
    putBigEndian(bank, 16, 0x41424344);
    putBigEndian(bank, 24, 1);
    bank.insert(bank.end(), program.begin(), program.end());
    putBigEndian(bank, 4, static_cast<uint32_t>(bank.size() - 8));
    const BankPreset readBank = readBankFile(bank);
    EXPECT_FALSE(readBank.isChunk);
    ASSERT_EQ(readBank.programs.size(), 1u);
    EXPECT_EQ(readBank.programs[0].parameters, read.parameters);
}

TEST(PresetFile, EveryTruncationIsRefused) {
    const auto bank = writeBankFile(sampleBank());
    for (std::size_t length = 0; length < bank.size(); ++length)
        EXPECT_THROW(readBankFile(std::span(bank.data(), length)), RenderError) << length;
    ProgramPreset program;
    program.chunk.assign(40, 9);
    const auto file = writeProgramFile(program);
    for (std::size_t length = 0; length < file.size(); ++length)
        EXPECT_THROW(readProgramFile(std::span(file.data(), length)), RenderError) << length;
}

TEST(PresetFile, RefusesLyingSizesAndForeignTypes) {
    const auto good = writeBankFile(sampleBank());
    auto chunkTooLong = good;
    putBigEndian(chunkTooLong, 156, 301);
    auto byteSizeTooLong = good;
    putBigEndian(byteSizeTooLong, 4, static_cast<uint32_t>(good.size()));
    auto hugeChunk = good;
    putBigEndian(hugeChunk, 156, 0xFFFFFFF0u);
    auto programFile = writeProgramFile(ProgramPreset{});
    auto notContainer = good;
    notContainer[0] = 'X';
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"chunk past the container", chunkTooLong, "truncated"},
        {"byteSize past the file", byteSizeTooLong, "truncated"},
        {"huge chunk size", hugeChunk, "truncated"},
        {"program file given as a bank", programFile, "not a bank file"},
        {"no CcnK", notContainer, "CcnK"},
    };
    for (const auto& c : cases) {
        try {
            readBankFile(c.bytes);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const RenderError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.name << " gave: " << error.what();
        }
    }
    EXPECT_THROW(readProgramFile(good), RenderError);
}

} // namespace

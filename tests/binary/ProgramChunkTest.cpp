// SPDX-License-Identifier: MIT
// Parameters, programs and chunks as a host sees them through the dispatcher.
#include "tests/binary/PluginFixture.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kProgramBytes = 3076;
constexpr int32_t kBankBytes = 393728;
constexpr int kValuesOffset = 2076;

class ProgramChunkTest : public PluginFixture {
protected:
    std::vector<unsigned char> chunk(bool program) {
        void* data = nullptr;
        const intptr_t size = host->dispatch(effGetChunk, program ? 1 : 0, 0, &data);
        EXPECT_NE(data, nullptr);
        if (!data || size <= 0)
            return {};
        const auto* bytes = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(bytes, bytes + size);
    }

    intptr_t setChunk(std::vector<unsigned char>& bytes, bool program, intptr_t size) {
        return host->dispatch(effSetChunk, program ? 1 : 0, size, bytes.data());
    }

    std::string programName(int32_t index) {
        char text[64];
        std::memset(text, 'x', sizeof text);
        text[63] = 0;
        const intptr_t answer = host->dispatch(effGetProgramNameIndexed, index, 0, text);
        return std::to_string(answer) + ":" + text;
    }

    // A bank with a distinct name, spare, reserved pattern and values in every program.
    static std::vector<unsigned char> craftedBank() {
        std::vector<unsigned char> bank(kBankBytes);
        for (int p = 0; p < 128; ++p) {
            unsigned char* record = bank.data() + p * kProgramBytes;
            std::snprintf(reinterpret_cast<char*>(record), 24, "Program %d", p);
            record[20] = 0x7E; // a byte after the terminator
            const int32_t spare = p * 1000 + 7;
            std::memcpy(record + 24, &spare, 4);
            for (int i = 0; i < 2048; ++i)
                record[28 + i] = static_cast<unsigned char>(i * 31 + p);
            for (int v = 0; v < 250; ++v) {
                const float value = static_cast<float>(p) / 128.0f + static_cast<float>(v) / 1e4f;
                std::memcpy(record + kValuesOffset + 4 * v, &value, 4);
            }
        }
        return bank;
    }
};

// Program 0 and every program after the factory ones are fresh; the factory programs (1 to 15)
// have names of their own, each different.
TEST_F(ProgramChunkTest, AFreshInstanceHasInitpatchBesideTheFactoryProgramsAndZeroValues) {
    std::set<std::string> factoryNames;
    for (int32_t p = 0; p < 128; ++p) {
        if (p >= 1 && p <= 15)
            factoryNames.insert(programName(p));
        else
            ASSERT_EQ(programName(p), "1:Initpatch") << p;
    }
    EXPECT_EQ(factoryNames.size(), 15u);
    EXPECT_EQ(factoryNames.count("1:Initpatch"), 0u);
    EXPECT_EQ(host->text(effGetProgramName), "Initpatch");
    EXPECT_EQ(host->dispatch(effGetProgram), 0);
    // The menus and switches of the shipped layout show their entry or state, the rest 0.
    const char* const shown[] = {"Beats", "0.00000", "0.00000", "0.00000", "0.00000",
                                 "Off",   "Off",     "Off",     "0.00000", "0.00000"};
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(host->getParameter(i), 0.0f);
        EXPECT_EQ(textInto(effGetParamDisplay, i), shown[i]) << i;
    }
    for (int32_t i : {-1, 0, 9, 10, 100})
        EXPECT_EQ(textInto(effGetParamLabel, i), "Value") << i;
    EXPECT_EQ(host->effect()->flags & effFlagsHasEditor, effFlagsHasEditor);
}

TEST_F(ProgramChunkTest, OutOfRangeIndicesChangeAndWriteNothing) {
    host->setParameter(10, 0.5f);
    host->setParameter(-1, 0.5f);
    for (int32_t i : {-1, 10, 1000}) {
        EXPECT_EQ(host->getParameter(i), 0.0f);
        EXPECT_EQ(textInto(effGetParamDisplay, i), "untouched") << i;
        EXPECT_EQ(textInto(effGetParamName, i), "untouched") << i;
    }
    const std::vector<unsigned char> before = chunk(false);
    for (intptr_t p : {128, -1, 1000})
        host->dispatch(effSetProgram, 0, p);
    EXPECT_EQ(host->dispatch(effGetProgram), 0);
    for (int32_t p : {128, 200, -1})
        EXPECT_EQ(programName(p), "0:") << p;
    for (int32_t p : {128, 200, -1})
        EXPECT_EQ(host->dispatch(effCopyProgram, p), 0) << p;
    EXPECT_EQ(chunk(false), before);
}

TEST_F(ProgramChunkTest, ParameterValuesLiveInTheCurrentProgram) {
    host->setParameter(3, 0.7f);
    EXPECT_EQ(host->getParameter(3), 0.7f);
    EXPECT_EQ(textInto(effGetParamDisplay, 3), "0.70000");
    host->dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(host->dispatch(effGetProgram), 1);
    EXPECT_EQ(host->getParameter(3), 0.0f);
    host->dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(host->getParameter(3), 0.7f);

    const std::vector<unsigned char> program = chunk(true);
    ASSERT_EQ(program.size(), static_cast<std::size_t>(kProgramBytes));
    float stored;
    std::memcpy(&stored, program.data() + kValuesOffset + 3 * 4, 4);
    EXPECT_EQ(stored, 0.7f);
}

TEST_F(ProgramChunkTest, ChunksAreTheLiveRecords) {
    void* bank = nullptr;
    void* program = nullptr;
    EXPECT_EQ(host->dispatch(effGetChunk, 0, 0, &bank), kBankBytes);
    host->dispatch(effSetProgram, 0, 5);
    EXPECT_EQ(host->dispatch(effGetChunk, 1, 0, &program), kProgramBytes);
    EXPECT_EQ(static_cast<char*>(program), static_cast<char*>(bank) + 5 * kProgramBytes);
    host->setParameter(0, 0.25f);
    float live;
    std::memcpy(&live, static_cast<char*>(program) + kValuesOffset, 4);
    EXPECT_EQ(live, 0.25f) << "no copy is made";
}

TEST_F(ProgramChunkTest, ABankChunkRoundTripRestoresEveryByte) {
    std::vector<unsigned char> bank = craftedBank();
    host->dispatch(effSetProgram, 0, 2);
    ASSERT_EQ(setChunk(bank, false, kBankBytes), 1);
    EXPECT_EQ(chunk(false), bank) << "names, spare, reserved and values kept byte for byte";
    EXPECT_EQ(programName(7), "1:Program 7");
    EXPECT_EQ(host->dispatch(effGetProgram), 2);
    EXPECT_FLOAT_EQ(host->getParameter(4), 2.0f / 128.0f + 4.0f / 1e4f) << "re-applied";

    // Given back to a second instance, the bank restores the same state.
    const std::vector<unsigned char> saved = chunk(false);
    PluginHost other(*library);
    ASSERT_NE(other.open(), nullptr);
    std::vector<unsigned char> copy = saved;
    ASSERT_EQ(other.dispatch(effSetChunk, 0, kBankBytes, copy.data()), 1);
    void* data = nullptr;
    ASSERT_EQ(other.dispatch(effGetChunk, 0, 0, &data), kBankBytes);
    EXPECT_EQ(std::memcmp(data, saved.data(), kBankBytes), 0);
}

TEST_F(ProgramChunkTest, AChunkOfAnyOtherSizeIsRefusedAndChangesNothing) {
    host->setParameter(1, 0.5f);
    const std::vector<unsigned char> before = chunk(false);
    std::vector<unsigned char> bank = craftedBank();
    bank.resize(kBankBytes + 1);
    for (intptr_t size : {kBankBytes - 1, kBankBytes + 1, kProgramBytes, 0})
        EXPECT_EQ(setChunk(bank, false, size), 0) << "bank of " << size;
    for (intptr_t size : {kProgramBytes - 1, kProgramBytes + 1, kBankBytes, 0})
        EXPECT_EQ(setChunk(bank, true, size), 0) << "program of " << size;
    EXPECT_EQ(chunk(false), before);
    EXPECT_EQ(host->getParameter(1), 0.5f);
}

TEST_F(ProgramChunkTest, AProgramChunkReplacesTheCurrentProgramOnly) {
    std::vector<unsigned char> bank = craftedBank();
    std::vector<unsigned char> program(bank.begin() + 9 * kProgramBytes,
                                       bank.begin() + 10 * kProgramBytes);
    // A name without a terminator in its 24 bytes reads as its first 23 characters.
    std::memset(program.data(), 'N', 24);
    const std::string second = programName(2);
    const std::string fourth = programName(4);
    host->dispatch(effSetProgram, 0, 3);
    ASSERT_EQ(setChunk(program, true, kProgramBytes), 1);
    EXPECT_EQ(chunk(true), program);
    EXPECT_EQ(host->text(effGetProgramName), std::string(23, 'N'));
    EXPECT_EQ(programName(3), "1:" + std::string(23, 'N'));
    EXPECT_FLOAT_EQ(host->getParameter(2), 9.0f / 128.0f + 2.0f / 1e4f);
    EXPECT_EQ(programName(2), second);
    EXPECT_EQ(programName(4), fourth);
}

TEST_F(ProgramChunkTest, ProgramNamesAreCutTo23Characters) {
    char name[64] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"; // 30 characters
    host->dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(host->text(effGetProgramName), "ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_EQ(programName(0), "1:ABCDEFGHIJKLMNOPQRSTUVW");
    const std::vector<unsigned char> program = chunk(true);
    EXPECT_EQ(program[23], 0) << "terminated inside its 24 bytes";
}

TEST_F(ProgramChunkTest, CopyProgramCopiesTheWholeCurrentRecord) {
    char name[] = "Source";
    host->dispatch(effSetProgram, 0, 1);
    host->dispatch(effSetProgramName, 0, 0, name);
    host->setParameter(6, 0.6f);
    const std::vector<unsigned char> source = chunk(true);

    EXPECT_EQ(host->dispatch(effCopyProgram, 1), 1) << "onto itself";
    EXPECT_EQ(chunk(true), source);
    EXPECT_EQ(host->dispatch(effCopyProgram, 127), 1);
    EXPECT_EQ(host->dispatch(effGetProgram), 1) << "the current program stays";
    host->dispatch(effSetProgram, 0, 127);
    EXPECT_EQ(chunk(true), source);
    EXPECT_EQ(host->getParameter(6), 0.6f);
}

} // namespace

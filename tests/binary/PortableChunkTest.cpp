// SPDX-License-Identifier: MIT
// Banks and programs are files users carry between machines: every build of the plug-in (Linux,
// 32-bit and 64-bit Windows) saves the same bytes for the same state and takes the files the
// others saved. The fixtures under tests/fixtures/chunks were saved by the plug-in after the
// host calls of buildSession below, made on a fresh instance (whose bank holds the factory
// programs); each build must save exactly those bytes again, and load them and save them back
// unchanged. After a deliberate change of what a fresh bank holds, review the saved file a
// failure names and make it the new fixture.
#include "tests/binary/PluginFixture.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int32_t kBankBytes = 393728;
constexpr int32_t kProgramBytes = 3076;
// The program whose chunk is the program fixture.
constexpr int32_t kSavedProgram = 3;

// What a session changes in a program: its name and some of its ten parameters.
struct ProgramEdit {
    int32_t program;
    const char* name;
    std::vector<std::pair<int32_t, float>> values;
};

// Names of every length up to the 23 characters kept (the last one is cut), values at both
// ends of the range and between, and programs far apart in the bank.
const ProgramEdit kSession[] = {
    {0, "Tape Stutter", {{0, 0.125f}, {1, 0.7f}, {2, 1.0f}, {5, 0.333333343f}, {9, 0.05f}}},
    {1, "A", {{3, 0.999999f}, {4, 1e-7f}}},
    {3,
     "Half-time gated reverse",
     {{0, 0.5f},
      {1, 0.25f},
      {2, 0.75f},
      {3, 0.1f},
      {4, 0.2f},
      {5, 0.3f},
      {6, 0.4f},
      {7, 0.6f},
      {8, 0.8f},
      {9, 0.9f}}},
    {64, "Cut to twenty-three characters", {{6, 0.618034f}, {7, 0.0f}, {8, 1.0f}}},
    {127, "Last", {{9, 0.0078125f}}},
};
// Program 3 copied onto program 100, as a host's "copy program" does.
constexpr int32_t kCopyTarget = 100;
// The program selected when the chunks are saved.
constexpr int32_t kFinalProgram = 1;

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PortableChunkTest : public PluginFixture {
protected:
    void buildSession() {
        for (const ProgramEdit& edit : kSession) {
            host->dispatch(effSetProgram, 0, edit.program);
            char name[64];
            std::snprintf(name, sizeof name, "%s", edit.name);
            host->dispatch(effSetProgramName, 0, 0, name);
            for (const auto& [index, value] : edit.values)
                host->setParameter(index, value);
        }
        host->dispatch(effSetProgram, 0, kSavedProgram);
        host->dispatch(effCopyProgram, kCopyTarget);
        host->dispatch(effSetProgram, 0, kFinalProgram);
    }

    Bytes saved(bool program) {
        void* data = nullptr;
        const intptr_t size = host->dispatch(effGetChunk, program ? 1 : 0, 0, &data);
        if (!data || size <= 0)
            return {};
        const auto* bytes = static_cast<const unsigned char*>(data);
        return Bytes(bytes, bytes + size);
    }

    // Compares what this build saved with the fixture; on a difference (or without the
    // fixture) the saved bytes are written to the test's work folder for a look with cmp.
    void expectFixture(const Bytes& bytes, const char* fixtureName) {
        const Bytes fixture = readFile(fs::path(KESTRA_CHUNK_FIXTURE_DIR) / fixtureName);
        if (bytes == fixture)
            return;
        const fs::path out = fs::path(KESTRA_TEST_WORK_DIR) / (std::string(fixtureName) + ".saved");
        fs::create_directories(out.parent_path());
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        ADD_FAILURE() << "the saved chunk differs from the fixture " << fixtureName << " ("
                      << fixture.size() << " bytes); what was saved is in " << out.string();
    }

    std::string programName(int32_t index) {
        char text[64] = {};
        host->dispatch(effGetProgramNameIndexed, index, 0, text);
        return text;
    }
};

TEST_F(PortableChunkTest, TheSessionSavesTheFixtureBytes) {
    buildSession();
    const Bytes bank = saved(false);
    ASSERT_EQ(bank.size(), static_cast<std::size_t>(kBankBytes));
    expectFixture(bank, "session-bank.bin");

    host->dispatch(effSetProgram, 0, kSavedProgram);
    const Bytes program = saved(true);
    ASSERT_EQ(program.size(), static_cast<std::size_t>(kProgramBytes));
    expectFixture(program, "session-program.bin");
}

TEST_F(PortableChunkTest, TheBankFixtureLoadsAndSavesBackByteForByte) {
    Bytes bank = readFile(fs::path(KESTRA_CHUNK_FIXTURE_DIR) / "session-bank.bin");
    ASSERT_EQ(bank.size(), static_cast<std::size_t>(kBankBytes));
    const Bytes original = bank;
    host->dispatch(effSetProgram, 0, kSavedProgram);
    ASSERT_EQ(host->dispatch(effSetChunk, 0, kBankBytes, bank.data()), 1);

    EXPECT_EQ(saved(false), original);
    // The loaded programs are the session's, and the current one is applied.
    EXPECT_EQ(programName(0), "Tape Stutter");
    EXPECT_EQ(programName(64), "Cut to twenty-three cha");
    EXPECT_EQ(programName(kCopyTarget), "Half-time gated reverse");
    EXPECT_EQ(programName(50), "Initpatch");
    EXPECT_EQ(host->getParameter(7), 0.6f);
    host->dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(host->getParameter(5), 0.333333343f);
}

TEST_F(PortableChunkTest, TheProgramFixtureLoadsAndSavesBackByteForByte) {
    Bytes program = readFile(fs::path(KESTRA_CHUNK_FIXTURE_DIR) / "session-program.bin");
    ASSERT_EQ(program.size(), static_cast<std::size_t>(kProgramBytes));
    const Bytes original = program;
    host->dispatch(effSetProgram, 0, 20);
    ASSERT_EQ(host->dispatch(effSetChunk, 1, kProgramBytes, program.data()), 1);

    EXPECT_EQ(saved(true), original);
    EXPECT_EQ(programName(20), "Half-time gated reverse");
    EXPECT_EQ(programName(19), "Initpatch");
    EXPECT_EQ(host->getParameter(9), 0.9f);
}

} // namespace

// SPDX-License-Identifier: MIT
// The one state layout: compact, with the current program; round trips byte for byte; reads
// the layouts 1.0.0 saved (CLAP, VST 3, a bare VST 2 bank); refuses anything else unchanged.
#include "plugin/StateCodec.h"

#include "tests/plugin/LayoutInstance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<std::byte>;

Bytes fixture(const char* name) {
    std::ifstream file(std::string(KESTRA_CHUNK_FIXTURE_DIR) + "/" + name, std::ios::binary);
    const std::vector<char> chars{std::istreambuf_iterator<char>(file), {}};
    Bytes bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

void putWord(Bytes& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = std::byte(value >> (8 * i));
}

// What 1.0.0 saved: a header of the given magic and words, then the bank.
Bytes legacyState(const char (&magic)[5], std::vector<uint32_t> words, const Bytes& bank) {
    Bytes bytes(4 + 4 * words.size());
    std::memcpy(bytes.data(), magic, 4);
    for (std::size_t i = 0; i < words.size(); ++i)
        putWord(bytes, 4 + 4 * i, words[i]);
    bytes.insert(bytes.end(), bank.begin(), bank.end());
    return bytes;
}

Bytes bankOf(RepeatInstance& instance) {
    const auto bytes = instance.bankBytes();
    return Bytes(bytes.begin(), bytes.end());
}

class StateCodecTest : public LayoutInstanceTest {
protected:
    RepeatInstance& core() { return plugin->core(); }
    std::unique_ptr<PluginInstance> other = makeLayoutInstance();
};

TEST_F(StateCodecTest, AFreshStateIsSmallAndLoadsAsItWasSaved) {
    const Bytes state = StateCodec::save(core());
    ASSERT_GE(state.size(), 16u);
    EXPECT_EQ(std::memcmp(state.data(), "KSTS", 4), 0);
    EXPECT_LT(state.size(), 2048u) << "the factory programs in a few bytes each";
    other->core().setParameter(3, 0.5f);
    ASSERT_TRUE(StateCodec::load(other->core(), state));
    EXPECT_EQ(bankOf(other->core()), bankOf(core()));
}

TEST_F(StateCodecTest, TheCurrentProgramAndItsEditsRoundTripByteForByte) {
    core().setProgram(3);
    core().setParameter(3, 0.25f);
    core().setParameter(7, 2.0f / 128);
    core().setProgramName("Mine");
    const Bytes state = StateCodec::save(core());
    ASSERT_TRUE(StateCodec::load(other->core(), state));
    EXPECT_EQ(other->core().program(), 3);
    EXPECT_EQ(other->core().parameter(3), 0.25f);
    EXPECT_EQ(other->core().parameter(7), 2.0f / 128);
    EXPECT_EQ(bankOf(other->core()), bankOf(core()));
    EXPECT_EQ(StateCodec::save(other->core()), state);
}

// A bank whose records use every byte (as a VST 2 host may store one) keeps every byte.
TEST_F(StateCodecTest, RecordsBeyondNamesAndParametersKeepEveryByte) {
    Bytes bank = fixture("session-bank.bin");
    ASSERT_EQ(bank.size(), std::size_t(kBankChunkSize));
    for (std::size_t i = 0; i < bank.size(); i += 97)
        bank[i] = std::byte(i * 31 + 7);
    ASSERT_TRUE(core().loadBank(bank.data(), bank.size()));
    const Bytes state = StateCodec::save(core());
    ASSERT_TRUE(StateCodec::load(other->core(), state));
    EXPECT_EQ(bankOf(other->core()), bank);
}

TEST_F(StateCodecTest, TheLayoutsOfEarlierReleasesLoad) {
    const Bytes bank = fixture("session-bank.bin");
    ASSERT_EQ(bank.size(), std::size_t(kBankChunkSize));
    const struct {
        const char* what;
        Bytes state;
        int32_t program; // after the load, from 2
    } cases[] = {
        {"CLAP, with its program", legacyState("KSTB", {1, uint32_t(kBankChunkSize), 5}, bank), 5},
        {"VST 3, the program stays", legacyState("KSTA", {1, uint32_t(kBankChunkSize)}, bank), 2},
        {"a bare VST 2 bank", bank, 2},
    };
    for (const auto& c : cases) {
        auto instance = makeLayoutInstance();
        instance->core().setProgram(2);
        ASSERT_TRUE(StateCodec::load(instance->core(), c.state)) << c.what;
        EXPECT_EQ(bankOf(instance->core()), bank) << c.what;
        EXPECT_EQ(instance->core().program(), c.program) << c.what;
    }
}

// Without an instance: the bank and program a state of each layout holds, and a state made of
// a bank that loads as the instance's own save.
TEST_F(StateCodecTest, BanksAndProgramsAreReadAndWrittenWithoutAnInstance) {
    Bytes bank = fixture("session-bank.bin");
    ASSERT_EQ(bank.size(), std::size_t(kBankChunkSize));
    ASSERT_TRUE(core().loadBank(bank.data(), bank.size()));
    core().setProgram(6);
    const Bytes saved = StateCodec::save(core());
    const struct {
        const char* what;
        Bytes state;
        int32_t program;
    } cases[] = {
        {"the compact layout", saved, 6},
        {"1.0.0's CLAP layout", legacyState("KSTB", {1, uint32_t(kBankChunkSize), 9}, bank), 9},
        {"1.0.0's VST 3 layout", legacyState("KSTA", {1, uint32_t(kBankChunkSize)}, bank), -1},
        {"a bare VST 2 bank", bank, -1},
    };
    for (const auto& c : cases) {
        Bytes decoded(bank.size());
        int32_t program = 99;
        ASSERT_TRUE(StateCodec::decode(c.state, decoded.data(), &program)) << c.what;
        EXPECT_EQ(decoded, bank) << c.what;
        EXPECT_EQ(program, c.program) << c.what;
    }
    EXPECT_EQ(StateCodec::encode(bank.data(), 6), saved);
    EXPECT_TRUE(StateCodec::encode(bank.data(), 128).empty());

    Bytes untouched(bank.size(), std::byte(0x5A));
    int32_t program = 99;
    EXPECT_FALSE(
        StateCodec::decode(Bytes(saved.begin(), saved.end() - 1), untouched.data(), &program));
    EXPECT_EQ(untouched, Bytes(bank.size(), std::byte(0x5A)));
    EXPECT_EQ(program, 99);
}

TEST_F(StateCodecTest, BadDataIsRefusedAndChangesNothing) {
    Bytes bank = fixture("session-bank.bin");
    for (std::size_t i = 0; i < bank.size(); i += 89)
        bank[i] = std::byte(i);
    ASSERT_TRUE(other->core().loadBank(bank.data(), bank.size()));
    other->core().setProgram(4);
    const Bytes good = StateCodec::save(other->core()); // every program, whole records
    const Bytes compact = StateCodec::save(core());     // the factory programs, compact

    core().setProgram(1);
    core().setParameter(3, 0.75f);
    const Bytes before = bankOf(core());
    const struct {
        const char* what;
        Bytes state;
    } refusals[] = {
        {"empty", {}},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 9)},
        {"one byte short", Bytes(good.begin(), good.end() - 1)},
        {"one byte long",
         [&] {
             Bytes b = good;
             b.push_back(std::byte(0));
             return b;
         }()},
        {"foreign magic",
         [&] {
             Bytes b = good;
             b[0] = std::byte('X');
             return b;
         }()},
        {"a later version",
         [&] {
             Bytes b = good;
             putWord(b, 4, 3);
             return b;
         }()},
        {"program outside the bank",
         [&] {
             Bytes b = good;
             putWord(b, 8, 128);
             return b;
         }()},
        {"more entries than programs",
         [&] {
             Bytes b = good;
             putWord(b, 12, 129);
             return b;
         }()},
        {"an entry beyond the bank",
         [&] {
             Bytes b = compact;
             putWord(b, 16, 200);
             return b;
         }()},
        {"entries out of order",
         [&] {
             Bytes b = compact;
             putWord(b, 16, 9);
             return b;
         }()},
        {"an unknown form",
         [&] {
             Bytes b = compact;
             putWord(b, 20, 2);
             return b;
         }()},
        {"a CLAP header with a foreign bank size",
         legacyState("KSTB", {1, 3076, 0}, Bytes(bank.begin(), bank.end()))},
        {"a CLAP header with a program outside the bank",
         legacyState("KSTB", {1, uint32_t(kBankChunkSize), 128}, bank)},
        {"a VST 3 header of a later version",
         legacyState("KSTA", {2, uint32_t(kBankChunkSize)}, bank)},
        {"a bank one byte short", Bytes(bank.begin(), bank.end() - 1)},
    };
    for (const auto& refusal : refusals) {
        EXPECT_FALSE(StateCodec::load(core(), refusal.state)) << refusal.what;
        EXPECT_EQ(bankOf(core()), before) << refusal.what;
        EXPECT_EQ(core().program(), 1) << refusal.what;
        EXPECT_EQ(core().parameter(3), 0.75f) << refusal.what;
    }
    EXPECT_TRUE(StateCodec::load(core(), good)) << "the unspoilt state loads";
    EXPECT_EQ(core().program(), 4);
}

} // namespace

// SPDX-License-Identifier: MIT
// Kestra.clap's state through the host's streams: compact, with the current program; round
// trips between instances byte for byte through streams that hand or take a few bytes per call;
// the states 1.0.0 saved and banks saved through the VST 2 binary load; refusals change nothing.
#include "host/PluginHost.h"
#include "tests/clap/ClapRig.h"

#include <cstring>

namespace {

using namespace clapRig;

uint32_t wordAt(const std::vector<uint8_t>& bytes, std::size_t offset) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(bytes[offset + i]) << (8 * i);
    return value;
}

void putWord(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

// What 1.0.0's Kestra.clap saved: "KSTB", version 1, the bank's size, the current program, the
// bank.
std::vector<uint8_t> clapStateOf100(const std::vector<uint8_t>& bank, uint32_t program) {
    std::vector<uint8_t> bytes(16 + bank.size());
    std::memcpy(bytes.data(), "KSTB", 4);
    putWord(bytes, 4, 1);
    putWord(bytes, 8, kBankBytes);
    putWord(bytes, 12, program);
    std::copy(bank.begin(), bank.end(), bytes.begin() + 16);
    return bytes;
}

// The VST 2 binary's bank after these parameter values (in program 0).
std::vector<uint8_t> vst2Bank(const float (&values)[kParameters]) {
    std::string error;
    auto library = PluginLibrary::load(KESTRA_PLUGIN_PATH, &error);
    EXPECT_TRUE(library) << error;
    if (!library)
        return {};
    PluginHost vst(*library);
    EXPECT_NE(vst.open(), nullptr);
    for (int32_t i = 0; i < int32_t(kParameters); ++i)
        vst.setParameter(i, values[i]);
    std::vector<uint8_t> bank = vst.getChunk(false);
    vst.close();
    return bank;
}

constexpr float kVst2Values[kParameters] = {1.0f / 128, 0.3f, 0.9f,       0.625f, 0.25f,
                                            1.0f,       1.0f, 2.0f / 128, 0.1f,   0.8f};
// The same values as CLAP host values: menus their entries.
constexpr double kClapValues[kParameters] = {1, 0.3f, 0.9f, 0.625, 0.25, 1, 1, 2, 0.1f, 0.8f};

class ClapStateTest : public ClapFixture {};

// A fresh instance's state is a few hundred bytes instead of 1.0.0's 393,744, and holds the very
// bank the VST 2 binary starts with.
TEST_F(ClapStateTest, AFreshStateIsCompactAndHoldsTheVst2BinarysBank) {
    const std::vector<uint8_t> bytes = state();
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::memcmp(bytes.data(), "KSTS", 4), 0);
    EXPECT_LT(bytes.size(), 4096u);
    EXPECT_EQ(wordAt(bytes, 8), 0u) << "current program";
    const StateContents contents = contentsOf(bytes);
    EXPECT_EQ(contents.program, 0);
    const float fresh[kParameters] = {};
    EXPECT_EQ(contents.bank, vst2Bank(fresh));
}

TEST_F(ClapStateTest, RoundTripBetweenInstancesThroughShortReadsAndWrites) {
    setThroughFlush(
        {{kMode, 2}, {kPosition, 0.625}, {kCutoff, 0.125}, {kRepeat, 1}, {kFilter, 2}, {9, 0.75}});
    std::vector<uint8_t> saved;
    ASSERT_TRUE(instance->saveState(&saved, 7)) << "a stream taking 7 bytes per write";
    EXPECT_EQ(saved, state());

    ClapHost otherHost;
    auto other = createInstance(*module, otherHost);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->loadState(saved, 7)) << "a stream handing 7 bytes per read";
    EXPECT_EQ(otherHost.rescans.load(), 1) << "the host is told to read the values again";
    for (clap::Id id = 0; id < kParameters; ++id) {
        double a = -1, b = -2;
        ASSERT_TRUE(instance->paramValue(id, &a));
        ASSERT_TRUE(other->paramValue(id, &b));
        EXPECT_EQ(a, b) << id;
    }
    std::vector<uint8_t> again;
    ASSERT_TRUE(other->saveState(&again));
    EXPECT_EQ(again, saved);
}

// A project saved on program 5 with edits reopens on program 5 with them, and saves the same
// bytes again.
TEST_F(ClapStateTest, TheCurrentProgramAndItsEditsAreRestored) {
    std::vector<uint8_t> bank = contentsOf(state()).bank;
    ASSERT_EQ(bank.size(), kBankBytes);
    setBankValue(bank, 5, kMode, 2.0f / 128);
    setBankValue(bank, 5, kPosition, 0.25f);
    const std::vector<uint8_t> bytes = stateOf(bank, 5);
    ASSERT_TRUE(instance->loadState(bytes));
    EXPECT_EQ(value(kMode), 2.0) << "program 5's values are in force";
    EXPECT_EQ(value(kPosition), 0.25);
    EXPECT_EQ(state(), bytes);
    EXPECT_EQ(contentsOf(state()).program, 5);
}

TEST_F(ClapStateTest, LoadWhileProcessingTakesEffectAtTheNextBlock) {
    startAt();
    Stream stream(*instance);
    ClapEventList none;
    for (int b = 0; b < 30; ++b)
        stream.block(4096, none);
    // Program 0's repeat switch on, saved as a state: loading it starts a switch repeat.
    std::vector<uint8_t> bank = contentsOf(state()).bank;
    ASSERT_EQ(bank.size(), kBankBytes);
    setBankValue(bank, 0, kRepeat, 1.0f);
    ASSERT_TRUE(instance->loadState(stateOf(bank, 0)));
    EXPECT_EQ(value(kRepeat), 1.0);
    const int64_t start = stream.time;
    stream.block(512, none);
    EXPECT_FALSE(stream.dryAt(start));
}

// The states of earlier releases: 1.0.0's CLAP layout with its current program, and a bare bank
// saved through the VST 2 binary (the current program stays). Each gives the VST 2 values, and
// the state saved afterwards holds the very same bank.
TEST_F(ClapStateTest, StatesOf100AndVst2BanksLoad) {
    std::vector<uint8_t> bank = vst2Bank(kVst2Values);
    ASSERT_EQ(bank.size(), kBankBytes);
    // Program 3 of the bank holds the same values, so either program shows them.
    std::memcpy(bank.data() + 3 * kProgramBytes, bank.data(), kProgramBytes);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t program; // after the load, from program 0
    } cases[] = {
        {"1.0.0's CLAP state on program 3", clapStateOf100(bank, 3), 3},
        {"a bare VST 2 bank", bank, 0},
    };
    for (const auto& c : cases) {
        ClapHost otherHost;
        auto other = createInstance(*module, otherHost);
        ASSERT_TRUE(other);
        ASSERT_TRUE(other->loadState(c.bytes, 1000)) << c.what;
        for (clap::Id id = 0; id < kParameters; ++id) {
            double v = -1;
            ASSERT_TRUE(other->paramValue(id, &v));
            EXPECT_EQ(v, kClapValues[id]) << c.what << " " << id;
        }
        std::vector<uint8_t> saved;
        ASSERT_TRUE(other->saveState(&saved));
        const StateContents contents = contentsOf(saved);
        EXPECT_EQ(contents.program, c.program) << c.what;
        EXPECT_TRUE(contents.bank == bank) << c.what;
        EXPECT_LT(saved.size(), 16 * 1024u) << c.what << ": saved compact";
    }
}

struct Refusal {
    const char* what;
    std::vector<uint8_t> bytes;
    std::size_t failAfter; // the stream's read error after this many bytes
};

TEST_F(ClapStateTest, ShortLongAndForeignStreamsAreRefusedAndChangeNothing) {
    setThroughFlush({{kMode, 1}, {kPosition, 0.5}});
    const std::vector<uint8_t> before = state();
    // What a refused load would otherwise bring: other values in every program.
    std::vector<uint8_t> bank = contentsOf(before).bank;
    ASSERT_EQ(bank.size(), kBankBytes);
    for (int p = 0; p < 128; ++p)
        for (clap::Id id = 0; id < kParameters; ++id)
            setBankValue(bank, p, id, 0.5f + 0.001f * float(p));
    const std::vector<uint8_t> good = stateOf(bank, 7);
    const std::vector<uint8_t> old = clapStateOf100(bank, 7);
    auto edited = [](std::vector<uint8_t> b, auto&& edit) {
        edit(b);
        return b;
    };
    const Refusal refusals[] = {
        {"empty", {}, SIZE_MAX},
        {"header only", {good.begin(), good.begin() + 16}, SIZE_MAX},
        {"cut inside the header", {good.begin(), good.begin() + 9}, SIZE_MAX},
        {"one byte short", {good.begin(), good.end() - 1}, SIZE_MAX},
        {"one byte long", edited(good, [](auto& b) { b.push_back(0); }), SIZE_MAX},
        {"foreign magic", edited(good, [](auto& b) { b[0] = 'X'; }), SIZE_MAX},
        {"later layout version", edited(good, [](auto& b) { putWord(b, 4, 3); }), SIZE_MAX},
        {"program outside the bank", edited(good, [](auto& b) { putWord(b, 8, 128); }), SIZE_MAX},
        {"1.0.0 state one byte short", {old.begin(), old.end() - 1}, SIZE_MAX},
        {"1.0.0 state with another bank size",
         edited(old, [](auto& b) { putWord(b, 8, kProgramBytes); }), SIZE_MAX},
        {"1.0.0 state with a program outside the bank",
         edited(old, [](auto& b) { putWord(b, 12, 128); }), SIZE_MAX},
        {"a bank one byte short", {bank.begin(), bank.end() - 1}, SIZE_MAX},
        {"longer than any state", edited(old, [](auto& b) { b.resize(b.size() + 4096); }),
         SIZE_MAX},
        {"read error inside a 1.0.0 state", old, 200000},
        {"read error at the end", good, good.size()},
    };
    for (const Refusal& refusal : refusals) {
        EXPECT_FALSE(instance->loadState(refusal.bytes, 4096, refusal.failAfter)) << refusal.what;
        EXPECT_EQ(state(), before) << refusal.what;
        EXPECT_EQ(value(kMode), 1.0) << refusal.what;
        EXPECT_EQ(value(kPosition), 0.5) << refusal.what;
    }
    EXPECT_EQ(host.rescans.load(), 0);
    EXPECT_TRUE(instance->loadState(good)) << "the unspoilt state loads";
    EXPECT_EQ(contentsOf(state()).program, 7);
}

} // namespace

// SPDX-License-Identifier: MIT
// Kestra.clap's state through the host's streams: the header and the bank, round trips between
// instances, streams that hand or take a few bytes per call, the refusals that change nothing,
// and a bank saved through the VST 2 binary loaded through CLAP.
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

float bankValue(const std::vector<uint8_t>& bytes, int program, clap::Id id) {
    float v;
    std::memcpy(&v, bytes.data() + kHeaderBytes + program * kProgramBytes + kValuesOffset + 4 * id,
                sizeof v);
    return v;
}

class ClapStateTest : public ClapFixture {};

TEST_F(ClapStateTest, HeaderThenTheBankBytes) {
    const std::vector<uint8_t> bytes = state();
    ASSERT_EQ(bytes.size(), kHeaderBytes + kBankBytes);
    EXPECT_EQ(std::memcmp(bytes.data(), "KSTB", 4), 0);
    EXPECT_EQ(wordAt(bytes, 4), 1u) << "header version";
    EXPECT_EQ(wordAt(bytes, 8), kBankBytes);
    EXPECT_EQ(wordAt(bytes, 12), 0u) << "current program";
    // Program 0 of a fresh bank: named "Initpatch", everything else zero.
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + kHeaderBytes), "Initpatch");
}

TEST_F(ClapStateTest, RoundTripBetweenInstancesThroughShortReadsAndWrites) {
    setThroughFlush(
        {{kMode, 2}, {kPosition, 0.625}, {kCutoff, 0.125}, {kRepeat, 1}, {kFilter, 2}, {9, 0.75}});
    std::vector<uint8_t> saved;
    ASSERT_TRUE(instance->saveState(&saved, 1000)) << "a stream taking 1000 bytes per write";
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

TEST_F(ClapStateTest, LoadWhileProcessingTakesEffectAtTheNextBlock) {
    startAt();
    Stream stream(*instance);
    ClapEventList none;
    for (int b = 0; b < 30; ++b)
        stream.block(4096, none);
    std::vector<uint8_t> bytes = state();
    // Program 0's repeat switch on, saved as a bank: loading it starts a switch repeat.
    const float on = 1.0f;
    std::memcpy(bytes.data() + kHeaderBytes + kValuesOffset + 4 * kRepeat, &on, sizeof on);
    ASSERT_TRUE(instance->loadState(bytes));
    EXPECT_EQ(value(kRepeat), 1.0);
    const int64_t start = stream.time;
    stream.block(512, none);
    EXPECT_FALSE(stream.dryAt(start));
}

struct Refusal {
    const char* what;
    void (*spoil)(std::vector<uint8_t>& bytes);
    std::size_t failAfter; // the stream's read error after this many bytes
};

TEST_F(ClapStateTest, ShortLongAndForeignStreamsAreRefusedAndChangeNothing) {
    setThroughFlush({{kMode, 1}, {kPosition, 0.5}});
    const std::vector<uint8_t> before = state();
    std::vector<uint8_t> good = before;
    // What a refused load would otherwise bring: other values everywhere.
    for (std::size_t i = kHeaderBytes; i < good.size(); ++i)
        good[i] = uint8_t(i * 31 + 7);

    const Refusal refusals[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, SIZE_MAX},
        {"header only", [](std::vector<uint8_t>& b) { b.resize(kHeaderBytes); }, SIZE_MAX},
        {"cut inside the header", [](std::vector<uint8_t>& b) { b.resize(9); }, SIZE_MAX},
        {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }, SIZE_MAX},
        {"one byte long", [](std::vector<uint8_t>& b) { b.push_back(0); }, SIZE_MAX},
        {"a VST 2 bank without header",
         [](std::vector<uint8_t>& b) { b.erase(b.begin(), b.begin() + kHeaderBytes); }, SIZE_MAX},
        {"foreign magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, SIZE_MAX},
        {"later header version", [](std::vector<uint8_t>& b) { putWord(b, 4, 2); }, SIZE_MAX},
        {"other bank size", [](std::vector<uint8_t>& b) { putWord(b, 8, kProgramBytes); },
         SIZE_MAX},
        {"program outside the bank", [](std::vector<uint8_t>& b) { putWord(b, 12, 128); },
         SIZE_MAX},
        {"read error inside the bank", [](std::vector<uint8_t>&) {}, 200000},
        {"read error at the end", [](std::vector<uint8_t>&) {}, kHeaderBytes + kBankBytes},
    };
    for (const Refusal& refusal : refusals) {
        std::vector<uint8_t> bytes = good;
        refusal.spoil(bytes);
        EXPECT_FALSE(instance->loadState(bytes, 4096, refusal.failAfter)) << refusal.what;
        EXPECT_EQ(state(), before) << refusal.what;
        EXPECT_EQ(value(kMode), 1.0) << refusal.what;
    }
    EXPECT_EQ(host.rescans.load(), 0);
    EXPECT_TRUE(instance->loadState(good)) << "the unspoilt stream loads";
}

TEST_F(ClapStateTest, TheCurrentProgramTravelsInTheHeader) {
    std::vector<uint8_t> bytes = state();
    const float mode = 2.0f / 128.0f;
    std::memcpy(bytes.data() + kHeaderBytes + 5 * kProgramBytes + kValuesOffset, &mode,
                sizeof mode);
    putWord(bytes, 12, 5);
    ASSERT_TRUE(instance->loadState(bytes));
    EXPECT_EQ(value(kMode), 2.0) << "program 5's values are in force";
    EXPECT_EQ(state(), bytes);
}

// A bank saved through the VST 2 binary, behind the header, loads through CLAP: the same
// parameter values, and CLAP saves the very same bank bytes back.
TEST_F(ClapStateTest, AVst2BankLoadsThroughClapState) {
    std::string error;
    auto library = PluginLibrary::load(KESTRA_PLUGIN_PATH, &error);
    ASSERT_TRUE(library) << error;
    PluginHost vst(*library);
    ASSERT_NE(vst.open(), nullptr);
    const float values[kParameters] = {1.0f / 128, 0.3f, 0.9f,       0.625f, 0.25f,
                                       1.0f,       1.0f, 2.0f / 128, 0.1f,   0.8f};
    for (int32_t i = 0; i < int32_t(kParameters); ++i)
        vst.setParameter(i, values[i]);
    const std::vector<uint8_t> bank = vst.getChunk(false);
    ASSERT_EQ(bank.size(), kBankBytes);

    std::vector<uint8_t> bytes = state();
    std::copy(bank.begin(), bank.end(), bytes.begin() + kHeaderBytes);
    ASSERT_TRUE(instance->loadState(bytes));
    const double expected[kParameters] = {1, 0.3f, 0.9f, 0.625, 0.25, 1, 1, 2, 0.1f, 0.8f};
    for (clap::Id id = 0; id < kParameters; ++id) {
        EXPECT_EQ(value(id), expected[id]) << id;
        EXPECT_EQ(bankValue(bytes, 0, id), values[id]) << id;
    }
    const std::vector<uint8_t> saved = state();
    EXPECT_TRUE(std::equal(bank.begin(), bank.end(), saved.begin() + kHeaderBytes));
    vst.close();
}

} // namespace

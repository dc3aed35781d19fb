// SPDX-License-Identifier: MIT
// The factory programs through the built module: each one, selected before any audio, lets the
// input through until its Repeat switch is turned on; with the switch turned on while the input
// plays, it repeats what its name says: the slice length (beats at 120 bpm and 44.1 kHz, 22050
// samples a beat, or the period of the named rate), the direction, and the filter.
#include "tests/binary/AudioStream.h"
#include "tests/binary/ModuleCopy.h"

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRepeatParam = 5;
constexpr int32_t kFilterParam = 7;

enum class Filter { kNone, kLowPass, kHighPass };

struct Expected {
    int64_t slice;
    bool reversed;
    Filter filter;
};

const std::map<std::string, Expected> kFactoryPrograms = {
    {"Quarter Beat Stutter", {5512, false, Filter::kNone}},
    {"Half Beat Stutter", {11025, false, Filter::kNone}},
    {"One Beat Repeat", {22050, false, Filter::kNone}},
    {"Two Beat Loop", {44100, false, Filter::kNone}},
    {"Four Beat Loop", {88200, false, Filter::kNone}},
    {"1/16 Roll (Fine)", {1378, false, Filter::kNone}},
    {"1/8 Roll (Fine)", {2756, false, Filter::kNone}},
    {"Reversed Half Beat", {11025, true, Filter::kNone}},
    {"Reversed One Beat", {22050, true, Filter::kNone}},
    {"Low-pass Beat", {22050, false, Filter::kLowPass}},
    {"High-pass Half Beat", {11025, false, Filter::kHighPass}},
    {"Low-pass 1/16 Roll", {1378, false, Filter::kLowPass}},
    {"Pitched Buzz 40 Hz", {1102, false, Filter::kNone}},  // 44100 / 40 = 1102.5
    {"Pitched Buzz 80 Hz", {551, false, Filter::kNone}},   // 551.25
    {"Pitched Buzz 160 Hz", {275, false, Filter::kNone}}}; // 275.6

// The filtered programs are heard on two tones, 100 Hz and 5 kHz, a quarter of full scale each.
constexpr double kLowTone = 100.0;
constexpr double kHighTone = 5000.0;
float twoTones(int64_t t) {
    const double seconds = double(t) / 44100.0;
    return float(0.25 * std::sin(2.0 * std::numbers::pi * kLowTone * seconds) +
                 0.25 * std::sin(2.0 * std::numbers::pi * kHighTone * seconds));
}

// The amplitude of a tone in x[from, from + 4410): 10 periods of 100 Hz, 500 of 5 kHz.
double toneAmplitude(const std::vector<float>& x, int64_t from, double hz) {
    double re = 0.0, im = 0.0;
    constexpr int64_t kSpan = 4410;
    for (int64_t n = 0; n < kSpan; ++n) {
        const double phase = 2.0 * std::numbers::pi * hz * double(from + n) / 44100.0;
        re += x[std::size_t(from + n)] * std::cos(phase);
        im += x[std::size_t(from + n)] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / kSpan;
}

class FactoryProgramTest : public ModuleCopy {
protected:
    void SetUp() override {
        ModuleCopy::SetUp();
        loadModule();
        // A first instance stores the skin choice, so the menus of the shipped layout map the
        // programs' mode and filter values.
        PluginHost first(*library);
        ASSERT_NE(first.open(), nullptr);
        first.close();
    }

    // The instances close before the module is unloaded.
    void TearDown() override {
        streams.clear();
        hosts.clear();
        ModuleCopy::TearDown();
    }

    // The test signal plays dry for 180 blocks, then the program is selected (its filter turned
    // off afterwards with filterOff), its Repeat switch turned on, and it plays for the slice
    // and a little more.
    Stream& play(int32_t program, const Expected& expected, bool filterOff = false) {
        hosts.push_back(started(kBlock));
        PluginHost& host = *hosts.back();
        streams.push_back(std::make_unique<Stream>(host));
        Stream& stream = *streams.back();
        stream.blocks(180);
        host.dispatch(effSetProgram, 0, program);
        if (filterOff)
            host.setParameter(kFilterParam, 0.0f);
        host.setParameter(kRepeatParam, 1.0f);
        start = stream.time;
        while (stream.time < start + expected.slice + kBlock)
            stream.block(kBlock);
        return stream;
    }

    // The left output of the two tones played dry for 180 blocks, then through the program (its
    // filter turned off afterwards when `unfiltered`) with its switch on, for 8192 samples.
    std::vector<float> playTones(int32_t program, bool unfiltered) {
        auto host = started(kBlock);
        EXPECT_NE(host, nullptr);
        std::vector<float> in[2], out[2], left;
        for (auto* channels : {in, out})
            for (int c = 0; c < 2; ++c)
                channels[c].resize(kBlock);
        float* inputs[] = {in[0].data(), in[1].data()};
        float* outputs[] = {out[0].data(), out[1].data()};
        for (int b = 0; b < 180 + 16; ++b) {
            if (b == 180) {
                host->dispatch(effSetProgram, 0, program);
                if (unfiltered)
                    host->setParameter(kFilterParam, 0.0f);
                host->setParameter(kRepeatParam, 1.0f);
                start = int64_t(b) * kBlock;
            }
            for (int32_t i = 0; i < kBlock; ++i)
                in[0][std::size_t(i)] = in[1][std::size_t(i)] = twoTones(int64_t(b) * kBlock + i);
            host->processReplacing(inputs, outputs, kBlock);
            left.insert(left.end(), out[0].begin(), out[0].end());
        }
        return left;
    }

    // Output sample n of the repeat is input sample start - slice + n forwards; backwards it
    // is start - slice first, then (after the 40-sample fade of the wrap) start - n.
    static int64_t firstMisplayed(const Stream& stream, int64_t start, const Expected& e) {
        if (!e.reversed)
            return stream.firstMismatch(start, start + e.slice, e.slice);
        auto matches = [&stream](int64_t t, int64_t from) {
            return stream.outputLeft[std::size_t(t)] == inputAt(from, 0) &&
                   stream.outputRight[std::size_t(t)] == inputAt(from, 1);
        };
        if (!matches(start, start - e.slice))
            return start;
        for (int64_t n = 41; n < e.slice; ++n)
            if (!matches(start + n, start - n))
                return start + n;
        return -1;
    }

    int64_t start = 0;
    std::vector<std::unique_ptr<PluginHost>> hosts;
    std::vector<std::unique_ptr<Stream>> streams;
};

TEST_F(FactoryProgramTest, EachPlaysWhatItsNameSays) {
    auto probe = started(kBlock);
    ASSERT_NE(probe, nullptr);
    std::map<std::string, int32_t> found;
    for (int32_t p = 0; p < 128; ++p)
        if (std::string name = probe->text(effGetProgramNameIndexed, p); name != "Initpatch")
            found[name] = p;
    ASSERT_EQ(found.size(), kFactoryPrograms.size());
    EXPECT_EQ(probe->text(effGetProgramName), "Initpatch") << "a fresh instance plays program 0";

    for (const auto& [name, expected] : kFactoryPrograms) {
        SCOPED_TRACE(name);
        ASSERT_EQ(found.count(name), 1u);
        const int32_t program = found[name];
        const Stream& stream = play(program, expected, true);
        EXPECT_EQ(firstMisplayed(stream, start, expected), -1);
        if (expected.filter == Filter::kNone)
            continue;
        // Filtered: the same repeat of two tones without its filter keeps both; with it, the
        // tone the filter stops has lost most of its level and the other keeps most of its own.
        const std::vector<float> plain = playTones(program, true);
        const std::vector<float> filtered = playTones(program, false);
        const int64_t from = start + 2048;
        const double stopped = expected.filter == Filter::kLowPass ? kHighTone : kLowTone;
        const double passed = expected.filter == Filter::kLowPass ? kLowTone : kHighTone;
        EXPECT_LT(toneAmplitude(filtered, from, stopped),
                  0.3 * toneAmplitude(plain, from, stopped));
        EXPECT_GT(toneAmplitude(filtered, from, passed), 0.5 * toneAmplitude(plain, from, passed));
    }
}

// A project saved with a factory program, or a render that starts with one, loads it before any
// audio: the input plays through untouched, since a switch on at that moment would repeat the
// silence of the empty capture rings. A program the user saved with the switch on loads as saved.
TEST_F(FactoryProgramTest, SelectedBeforeAudioEachLetsTheInputThrough) {
    for (int32_t program = 1; program <= int32_t(kFactoryPrograms.size()); ++program) {
        auto host = started(kBlock);
        ASSERT_NE(host, nullptr);
        host->dispatch(effSetProgram, 0, program);
        SCOPED_TRACE(host->text(effGetProgramName));
        EXPECT_EQ(host->getParameter(kRepeatParam), 0.0f);
        Stream stream(*host);
        stream.blocks(16);
        EXPECT_EQ(stream.firstMismatch(0, stream.time, 0), -1) << "the output is dry";
    }

    auto saver = started(kBlock);
    ASSERT_NE(saver, nullptr);
    saver->dispatch(effSetProgram, 0, 1);
    saver->setParameter(kRepeatParam, 1.0f);
    void* data = nullptr;
    const intptr_t size = saver->dispatch(effGetChunk, 1, 0, &data);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> saved(static_cast<uint8_t*>(data),
                                     static_cast<uint8_t*>(data) + size);
    auto loader = started(kBlock);
    ASSERT_NE(loader, nullptr);
    loader->dispatch(effSetProgram, 0, 1);
    std::vector<uint8_t> chunk = saved;
    ASSERT_EQ(loader->dispatch(effSetChunk, 1, intptr_t(chunk.size()), chunk.data()), 1);
    EXPECT_EQ(loader->getParameter(kRepeatParam), 1.0f) << "a saved program keeps its switch";
}

} // namespace

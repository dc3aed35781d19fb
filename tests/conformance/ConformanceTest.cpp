// SPDX-License-Identifier: MIT
// The built plug-in checked the way plug-in validators check one before a host trusts it: open
// cold and warm, identity and texts, programs, state, automation while processing, the editor
// opened the ways hosts open it, and noise through every common sample rate and block size.
#include "engine/SvfFilter.h"
#include "tests/conformance/PluginRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

using rig::Random;
using rig::StereoBuffers;

// Parameter values in host units for the menu-backed parameters (menu index / 128).
constexpr float kMenuStep = 1.0f / 128.0f;
constexpr int32_t kModeParam = 0, kPositionParam = 3, kCutoffParam = 4, kSwitchParam = 5,
                  kReverseParam = 6, kFilterParam = 7, kResonanceParam = 9;

class ConformanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { module = new rig::SkinnedModule; }
    static void TearDownTestSuite() {
        delete module;
        module = nullptr;
    }

    void SetUp() override { ASSERT_NE(module->get(), nullptr) << module->error(); }

    std::unique_ptr<PluginHost> started(float rate = 44100.0f, int32_t block = 512) {
        auto host = rig::startedHost(*module->get(), rate, block);
        EXPECT_NE(host, nullptr);
        return host;
    }

    static rig::SkinnedModule* module;
};

rig::SkinnedModule* ConformanceTest::module = nullptr;

void expectAnnouncedConfiguration(const AEffect& effect) {
    EXPECT_EQ(effect.magic, vst2::fourCharCode("VstP"));
    EXPECT_EQ(effect.numInputs, 2);
    EXPECT_EQ(effect.numOutputs, 2);
    EXPECT_EQ(effect.numParams, rig::kParameters);
    EXPECT_EQ(effect.numPrograms, rig::kPrograms);
    EXPECT_EQ(effect.uniqueID, vst2::fourCharCode("KSTA"));
    EXPECT_TRUE(effect.flags & effFlagsCanReplacing);
    EXPECT_TRUE(effect.flags & effFlagsProgramChunks);
    EXPECT_TRUE(effect.flags & effFlagsHasEditor);
    EXPECT_NE(effect.processReplacing, nullptr);
    EXPECT_NE(effect.dispatcher, nullptr);
}

TEST_F(ConformanceTest, OpensColdAndWarmWithTheSameConfiguration) {
    // Cold: a freshly loaded module; warm: the same module after an instance came and went,
    // and a second instance beside a live one.
    std::string error;
    auto library = PluginLibrary::load(KESTRA_PLUGIN_PATH, &error);
    ASSERT_TRUE(library) << error;
    PluginHost cold(*library);
    ASSERT_NE(cold.open(), nullptr);
    expectAnnouncedConfiguration(*cold.effect());
    cold.dispatch(effMainsChanged, 0, 1);
    cold.dispatch(effMainsChanged, 0, 0);
    cold.close();

    PluginHost warm(*library);
    ASSERT_NE(warm.open(), nullptr);
    expectAnnouncedConfiguration(*warm.effect());
    PluginHost beside(*library);
    ASSERT_NE(beside.open(), nullptr);
    expectAnnouncedConfiguration(*beside.effect());
    EXPECT_NE(beside.effect(), warm.effect());
    beside.close();
    warm.close();
}

// Hosts process before resuming, after suspending, and with a block of a single sample: the
// output is then finite and, with no repeat asked for, the input itself.
TEST_F(ConformanceTest, ProcessesBeforeResumeAfterSuspendAndSingleSamples) {
    PluginHost host(*module->get());
    ASSERT_NE(host.open(), nullptr);
    Random random(17);
    StereoBuffers block(512);
    auto expectDry = [&](int32_t frames, const char* when) {
        block.resize(frames);
        block.fillNoise(random);
        host.processReplacing(block.inputs, block.outputs, frames);
        EXPECT_EQ(block.out[0], block.in[0]) << when;
        EXPECT_EQ(block.out[1], block.in[1]) << when;
    };
    expectDry(512, "before resume");
    host.dispatch(effMainsChanged, 0, 1);
    expectDry(1, "a single sample");
    host.dispatch(effMainsChanged, 0, 0);
    expectDry(512, "after suspend");
}

// Each text query with a buffer of exactly the size its record promises, followed by guard
// bytes: the answer is terminated inside the buffer and nothing is written past it.
TEST_F(ConformanceTest, TextAnswersFitTheirBuffers) {
    auto host = started();
    struct Query {
        int32_t opcode;
        int32_t index;
        std::size_t capacity;
    };
    std::vector<Query> queries = {
        {effGetEffectName, 0, kVstMaxEffectNameLen},
        {effGetVendorString, 0, kVstMaxVendorStrLen},
        {effGetProductString, 0, kVstMaxProductStrLen},
        {effGetProgramName, 0, kVstMaxProgNameLen},
    };
    for (int32_t p = -1; p <= rig::kParameters; ++p) {
        queries.push_back({effGetParamLabel, p, kVstMaxParamStrLen});
        queries.push_back({effGetParamDisplay, p, kVstMaxParamStrLen});
        // Names are the layout's slot names, up to 31 characters; hosts pass room for them.
        queries.push_back({effGetParamName, p, 32});
    }
    for (int32_t p : {-1, 0, 1, rig::kPrograms - 1, rig::kPrograms, 1 << 30})
        queries.push_back({effGetProgramNameIndexed, p, kVstMaxProgNameLen});

    constexpr std::size_t kGuard = 32;
    for (const Query& q : queries) {
        std::vector<char> buffer(q.capacity + kGuard, '\x7f');
        buffer[0] = 0;
        host->dispatch(q.opcode, q.index, 0, buffer.data());
        const auto end = buffer.begin() + static_cast<std::ptrdiff_t>(q.capacity);
        EXPECT_NE(std::find(buffer.begin(), end, '\0'), end)
            << "opcode " << q.opcode << " index " << q.index << ": unterminated";
        EXPECT_TRUE(std::all_of(end, buffer.end(), [](char c) { return c == '\x7f'; }))
            << "opcode " << q.opcode << " index " << q.index << ": wrote past the buffer";
    }
    EXPECT_EQ(host->text(effGetEffectName), "Kestra");
    EXPECT_EQ(host->text(effGetVendorString), "QNFS");
}

TEST_F(ConformanceTest, AnswersTheScanningQueries) {
    auto host = started();
    char canDo[] = "receiveVstEvents";
    EXPECT_EQ(host->dispatch(effCanDo, 0, 0, canDo), 1);
    char unknown[] = "sendVstMidiEvent";
    EXPECT_EQ(host->dispatch(effCanDo, 0, 0, unknown), -1);
    EXPECT_EQ(host->dispatch(effGetVstVersion), 2300);
    for (int32_t pin : {0, 1}) {
        VstPinProperties properties{};
        EXPECT_EQ(host->dispatch(effGetOutputProperties, pin, 0, &properties), 1);
    }
    VstPinProperties properties{};
    EXPECT_EQ(host->dispatch(effGetOutputProperties, 2, 0, &properties), 0);
    ERect* rect = nullptr;
    ASSERT_EQ(host->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 400);
    EXPECT_EQ(rect->bottom - rect->top, 275);
}

// Random program changes with random parameter values, then the bank saved at the start is
// restored: every program's values and the bank's bytes are back.
TEST_F(ConformanceTest, RandomProgramChangesThenRestore) {
    auto host = started();
    const std::vector<uint8_t> saved = host->getChunk(false);
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(rig::kBankChunkBytes));
    const std::vector<int32_t> checked = {0, 1, 64, 127};
    std::vector<std::vector<float>> values;
    for (int32_t program : checked) {
        host->dispatch(effSetProgram, 0, program);
        values.emplace_back();
        for (int32_t i = 0; i < rig::kParameters; ++i)
            values.back().push_back(host->getParameter(i));
    }
    Random random(7);
    for (int step = 0; step < 400; ++step) {
        const auto program = static_cast<int32_t>(random.below(rig::kPrograms));
        host->dispatch(effSetProgram, 0, program);
        EXPECT_EQ(host->dispatch(effGetProgram), program);
        const auto index = static_cast<int32_t>(random.below(rig::kParameters));
        const float value = random.unit();
        host->setParameter(index, value);
        EXPECT_EQ(host->getParameter(index), value);
    }
    ASSERT_TRUE(host->setChunk(saved, false));
    EXPECT_EQ(host->getChunk(false), saved);
    for (std::size_t p = 0; p < checked.size(); ++p) {
        host->dispatch(effSetProgram, 0, checked[p]);
        for (int32_t i = 0; i < rig::kParameters; ++i)
            EXPECT_EQ(host->getParameter(i), values[p][std::size_t(i)])
                << "program " << checked[p] << " param " << i;
    }
}

// A program change (and so a chunk load) ends a held repeat: the block after it is dry. Program
// 100 is a fresh one (the factory programs, which hold the repeat switch on, come first).
TEST_F(ConformanceTest, ProgramChangeEndsARepeatAtTheNextBlock) {
    for (const bool byChunk : {false, true}) {
        auto host = started(44100.0f, 512);
        const std::vector<uint8_t> bank = host->getChunk(false);
        Random random(21);
        StereoBuffers block(512);
        for (int n = 0; n < 40; ++n) { // about half a second for the rings
            block.fillNoise(random);
            host->processReplacing(block.inputs, block.outputs, 512);
        }
        rig::sendMidi(*host, 0, 0x90, 50, 100);
        block.fillNoise(random);
        host->processReplacing(block.inputs, block.outputs, 512);
        ASSERT_NE(block.out[0], block.in[0]) << "the note did not start a repeat";
        if (byChunk)
            ASSERT_TRUE(host->setChunk(bank, false));
        else
            host->dispatch(effSetProgram, 0, 100);
        block.fillNoise(random);
        host->processReplacing(block.inputs, block.outputs, 512);
        EXPECT_EQ(block.out[0], block.in[0]) << (byChunk ? "chunk load" : "program change");
        EXPECT_EQ(block.out[1], block.in[1]) << (byChunk ? "chunk load" : "program change");
    }
}

// Bank and program chunks travel to a fresh instance and come back byte for byte.
TEST_F(ConformanceTest, ChunksSurviveAFreshInstanceByteForByte) {
    for (const bool program : {false, true}) {
        SCOPED_TRACE(program ? "program chunk" : "bank chunk");
        auto source = started();
        Random random(program ? 11 : 12);
        for (int step = 0; step < 200; ++step) {
            source->dispatch(effSetProgram, 0, random.below(rig::kPrograms));
            source->setParameter(static_cast<int32_t>(random.below(rig::kParameters)),
                                 random.unit());
            char name[kVstMaxProgNameLen] = "Take ";
            name[5] = static_cast<char>('A' + random.below(26));
            source->dispatch(effSetProgramName, 0, 0, name);
        }
        const std::vector<uint8_t> chunk = source->getChunk(program);
        ASSERT_EQ(chunk.size(), static_cast<std::size_t>(program ? rig::kProgramChunkBytes
                                                                 : rig::kBankChunkBytes));
        auto fresh = started();
        if (!program) // a bank chunk does not say which program is current
            fresh->dispatch(effSetProgram, 0, source->dispatch(effGetProgram));
        ASSERT_TRUE(fresh->setChunk(chunk, program));
        EXPECT_EQ(fresh->getChunk(program), chunk);
        for (int32_t i = 0; i < rig::kParameters; ++i)
            EXPECT_EQ(fresh->getParameter(i), source->getParameter(i)) << "param " << i;
    }
}

TEST_F(ConformanceTest, RefusedChunksChangeNothing) {
    auto host = started();
    host->setParameter(kPositionParam, 0.5f);
    const std::vector<uint8_t> before = host->getChunk(false);
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{3075}, std::size_t{3077}, std::size_t{393727},
          std::size_t{393729}, std::size_t{1} << 20}) {
        const std::vector<uint8_t> junk(size, 0xA5);
        EXPECT_FALSE(host->setChunk(junk, true)) << size;
        EXPECT_FALSE(host->setChunk(junk, false)) << size;
    }
    EXPECT_EQ(host->getChunk(false), before);
}

// Automation at a 32-sample grid while noise plays through note and switch repeats.
TEST_F(ConformanceTest, AutomationEvery32SamplesWhileProcessing) {
    auto host = started(48000.0f, 32);
    Random random(3);
    StereoBuffers block(32);
    for (int n = 0; n < 48000 / 32 * 3; ++n) {
        const auto index = static_cast<int32_t>(random.below(rig::kParameters));
        const float value = random.unit();
        host->setParameter(index, value);
        ASSERT_EQ(host->getParameter(index), value);
        if (n % 100 == 0)
            rig::sendMidi(*host, static_cast<int32_t>(random.below(32)), n % 200 ? 0x80 : 0x90,
                          static_cast<uint8_t>(48 + random.below(7)), 100);
        block.fillNoise(random);
        host->processReplacing(block.inputs, block.outputs, 32);
        ASSERT_TRUE(rig::allFinite(block.out[0]) && rig::allFinite(block.out[1])) << "block " << n;
    }
}

TEST_F(ConformanceTest, EditorOpenedTwiceThenClosedOnce) {
    auto host = started();
    EXPECT_EQ(host->dispatch(effEditOpen), 1);
    EXPECT_EQ(host->dispatch(effEditOpen), 1);
    host->dispatch(effEditIdle);
    host->setParameter(kPositionParam, 0.25f);
    host->dispatch(effEditIdle);
    host->dispatch(effEditClose);
    // Idle and parameter changes after close reach no widget.
    host->dispatch(effEditIdle);
    host->setParameter(kPositionParam, 0.75f);
    host->dispatch(effEditIdle);
    host->dispatch(effEditClose);
    EXPECT_EQ(host->getParameter(kPositionParam), 0.75f);
}

TEST_F(ConformanceTest, EditorOpenedAndClosedAHundredTimes) {
    auto host = started();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(host->dispatch(effEditOpen), 1) << "open " << i;
        host->setParameter(i % rig::kParameters, 0.5f);
        host->dispatch(effEditIdle);
        host->dispatch(effEditClose);
        host->dispatch(effEditIdle);
    }
}

// The host's user-interface thread opens, idles and closes the editor while its audio thread
// keeps processing; the audio stays finite and the editor keeps working.
TEST_F(ConformanceTest, EditorOpenedWhileProcessing) {
    auto host = started(44100.0f, 256);
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        Random random(5);
        StereoBuffers block(256);
        while (!stop.load()) {
            block.fillNoise(random);
            host->processReplacing(block.inputs, block.outputs, 256);
            if (!rig::allFinite(block.out[0]) || !rig::allFinite(block.out[1]))
                finite = false;
        }
    });
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(host->dispatch(effEditOpen), 1);
        host->setParameter(kSwitchParam, static_cast<float>(i % 2));
        host->dispatch(effEditIdle);
        host->dispatch(effEditClose);
    }
    stop = true;
    audio.join();
    EXPECT_TRUE(finite);
}

// One scene played through an instance: dry noise, note repeats in both beat modes, pitched
// repeats, switch repeats through both filters at full resonance, reversed, then a silent tail
// for the filters to ring out. Answers false at the first non-finite or subnormal sample.
::testing::AssertionResult playScene(PluginHost& host, int32_t blockSize, uint64_t seed) {
    Random random(seed);
    StereoBuffers block(blockSize);
    int64_t played = 0;
    int64_t repeated = 0; // samples whose output is not the input
    auto play = [&](double seconds, float level) -> ::testing::AssertionResult {
        const auto blocks = static_cast<int64_t>(seconds * host.sampleRateAnswer / blockSize) + 1;
        for (int64_t b = 0; b < blocks; ++b) {
            block.fillNoise(random, level);
            host.processReplacing(block.inputs, block.outputs, blockSize);
            for (const auto& channel : block.out) {
                if (!rig::allFinite(channel))
                    return ::testing::AssertionFailure() << "non-finite at block " << played;
                if (rig::anySubnormal(channel))
                    return ::testing::AssertionFailure() << "subnormal at block " << played;
            }
            for (std::size_t i = 0; i < block.in[0].size(); ++i)
                repeated += block.out[0][i] != block.in[0][i];
            ++played;
        }
        return ::testing::AssertionSuccess();
    };
    struct Step {
        int32_t parameter; // -1: a note (value: the note, or -1 for its release)
        float value;
        float level;
    };
    const Step scene[] = {
        {-1, -1, 0.5f},
        {-1, 50, 0.5f},
        {-1, -1, 0.5f},
        {kModeParam, kMenuStep, 0.5f},
        {-1, 48, 0.5f},
        {-1, -1, 0.5f},
        {kModeParam, 2 * kMenuStep, 0.5f},
        {-1, 100, 0.5f},
        {-1, -1, 0.5f},
        {kFilterParam, kMenuStep, 0.5f},
        {kResonanceParam, 1.0f, 0.5f},
        {kCutoffParam, 0.9f, 0.5f},
        {kSwitchParam, 1.0f, 0.5f},
        {kReverseParam, 1.0f, 0.5f},
        {kFilterParam, 2 * kMenuStep, 0.5f},
        {kPositionParam, 0.0f, 0.0f},
        {kSwitchParam, 0.0f, 0.0f},
        {kSwitchParam, 1.0f, 0.0f},
    };
    int32_t heldNote = -1;
    for (const Step& step : scene) {
        if (step.parameter >= 0) {
            host.setParameter(step.parameter, step.value);
        } else if (step.value >= 0) {
            heldNote = static_cast<int32_t>(step.value);
            rig::sendMidi(host, 0, 0x90, static_cast<uint8_t>(heldNote), 100);
        } else if (heldNote >= 0) {
            rig::sendMidi(host, blockSize / 2, 0x80, static_cast<uint8_t>(heldNote), 0);
        }
        if (auto result = play(0.25, step.level); !result)
            return result;
    }
    if (auto result = play(1.0, 0.0f); !result)
        return result;
    if (repeated < host.sampleRateAnswer)
        return ::testing::AssertionFailure()
               << "the scene repeated only " << repeated << " samples";
    return ::testing::AssertionSuccess();
}

TEST_F(ConformanceTest, NoiseThroughEverySampleRateAndBlockSize) {
    for (const float rate : {44100.0f, 48000.0f, 96000.0f}) {
        for (const int32_t blockSize : {64, 100, 128, 256, 512, 1000, 1024}) {
            auto host = started(rate, blockSize);
            ASSERT_NE(host, nullptr);
            EXPECT_TRUE(playScene(*host, blockSize, static_cast<uint64_t>(rate) + blockSize))
                << rate << " Hz, " << blockSize << " samples";
        }
    }
}

// Hosts that process in place (Ardour among them) pass the same buffers as input and output;
// the result is the one separate buffers give, through note and switch repeats.
TEST_F(ConformanceTest, InPlaceProcessingMatchesSeparateBuffers) {
    auto separate = started(48000.0f, 256);
    auto inPlace = started(48000.0f, 256);
    Random random(23);
    StereoBuffers block(256);
    std::vector<float> shared[2];
    for (int n = 0; n < 600; ++n) {
        for (PluginHost* host : {separate.get(), inPlace.get()}) {
            if (n == 100)
                rig::sendMidi(*host, 40, 0x90, 51, 100);
            if (n == 250)
                rig::sendMidi(*host, 0, 0x80, 51, 0);
            if (n == 300) {
                host->setParameter(kFilterParam, kMenuStep);
                host->setParameter(kSwitchParam, 1.0f);
            }
        }
        block.fillNoise(random);
        separate->processReplacing(block.inputs, block.outputs, 256);
        float* buffers[2];
        for (int c = 0; c < 2; ++c) {
            shared[c] = block.in[c];
            buffers[c] = shared[c].data();
        }
        inPlace->processReplacing(buffers, buffers, 256);
        ASSERT_EQ(shared[0], block.out[0]) << "block " << n;
        ASSERT_EQ(shared[1], block.out[1]) << "block " << n;
    }
}

// Below about 35 kHz the filters' top cutoffs come close to their stability limit, and loud noise
// through a switch repeat makes them run away: the output must still come out finite, each
// runaway caught by the filters' guard and started again from silence before it passes the
// guard's limit.
TEST_F(ConformanceTest, FiltersStayBoundedAtLowSampleRates) {
    for (const float rate : {8000.0f, 22050.0f, 24000.0f, 32000.0f}) {
        for (const float filter : {kMenuStep, 2 * kMenuStep}) {
            for (const float resonance : {0.0f, 0.125f, 0.25f, 0.5f, 1.0f}) {
                auto host = started(rate, 256);
                ASSERT_NE(host, nullptr);
                host->setParameter(kFilterParam, filter);
                host->setParameter(kResonanceParam, resonance);
                host->setParameter(kCutoffParam, 0.0f);
                Random random(static_cast<uint64_t>(rate) + static_cast<uint64_t>(resonance * 8));
                StereoBuffers block(256);
                float peak = 0.0f;
                for (int n = 0; n < static_cast<int>(rate) / 256; ++n) {
                    if (n == 8)
                        host->setParameter(kSwitchParam, 1.0f);
                    block.fillNoise(random, 1.0f);
                    host->processReplacing(block.inputs, block.outputs, 256);
                    for (const auto& channel : block.out)
                        for (float sample : channel)
                            peak = std::isfinite(sample) ? std::max(peak, std::fabs(sample))
                                                         : INFINITY;
                }
                EXPECT_LT(peak, SvfFilter::kRunawayLimit)
                    << rate << " Hz, filter " << filter * 128 << ", resonance " << resonance;
            }
        }
    }
}

} // namespace

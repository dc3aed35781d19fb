// SPDX-License-Identifier: MIT
// Real-time safety of the built plug-in: after its first block, its audio calls (processEvents,
// processReplacing, and setParameter, which hosts call from the audio thread for automation)
// make no heap call, take no lock, never sleep and touch no file, in every state of the engine;
// and the floating-point control register (MXCSR) is as the host left it after every call.
#include "host/PluginHost.h"
#include "host/QuietHost.h"
#include "tests/realtime/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBlock = 256;
constexpr int kBlocks = 4 * 44100 / kBlock + 10;
constexpr float kMenuStep = 1.0f / 128.0f;

// The host side stays out of the count: what it does inside its callback is its own business.
intptr_t VSTCALLBACK realtimeHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    HostCallScope host;
    return QuietHost::answer(opcode);
}

// One state of the engine, reached by parameter values and, for note repeats, a held note.
struct EngineState {
    const char* name;
    std::vector<std::pair<int32_t, float>> parameters;
    int note; // -1: none
};

class RealtimeSafetyTest : public ::testing::TestWithParam<EngineState> {
protected:
    void SetUp() override {
        setenv("KESTRA_GUI", "headless", 1);
        QuietHost::time.tempo = 120.0;
        QuietHost::time.sampleRate = 44100.0;
        QuietHost::time.flags = kVstTempoValid;
        QuietHost::blockSize = kBlock;
        std::string error;
        library = PluginLibrary::load(KESTRA_PLUGIN_PATH, &error);
        ASSERT_TRUE(library) << error;
        effect = library->entry()(realtimeHost);
        ASSERT_NE(effect, nullptr);
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        dispatch(effSetBlockSize, 0, kBlock);
        dispatch(effMainsChanged, 0, 1);
        for (int c = 0; c < 2; ++c) {
            in[c].resize(kBlock);
            out[c].resize(kBlock);
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
        // Activated: from here on no audio call may take a page fault.
        resetAudioThreadPageFaults();
    }

    void TearDown() override {
        if (effect)
            dispatch(effClose);
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // One block as the audio thread sends it: events, automation, then the audio, each call
    // inside the counted scope and each checked to leave MXCSR as the host set it.
    void audioBlock(const std::vector<VstMidiEvent>& midi, int32_t automated, float value,
                    unsigned hostMxcsr) {
        for (auto& channel : in) {
            for (float& sample : channel) {
                noise = noise * 1103515245u + 12345u;
                sample = static_cast<float>(noise >> 16) / 32768.0f - 1.0f;
            }
        }
        // The list is built before the scope: a host's own allocations are not the plug-in's.
        std::vector<void*> list(2 + midi.size());
        auto* events = reinterpret_cast<VstEvents*>(list.data());
        events->numEvents = static_cast<int32_t>(midi.size());
        for (std::size_t i = 0; i < midi.size(); ++i)
            list[2 + i] = const_cast<VstMidiEvent*>(&midi[i]);

        _mm_setcsr(hostMxcsr);
        {
            AudioCallScope audio;
            if (!midi.empty())
                effect->dispatcher(effect, effProcessEvents, 0, 0, events, 0.0f);
            mxcsrChanges += controlBits(_mm_getcsr()) != controlBits(hostMxcsr);
            if (automated >= 0)
                effect->setParameter(effect, automated, value);
            mxcsrChanges += controlBits(_mm_getcsr()) != controlBits(hostMxcsr);
            effect->processReplacing(effect, inputs, outputs, kBlock);
            mxcsrChanges += controlBits(_mm_getcsr()) != controlBits(hostMxcsr);
        }
        _mm_setcsr(kDefaultMxcsr);
    }

    static constexpr unsigned kDefaultMxcsr = 0x1F80;

    // The control state: flush-to-zero, rounding, exception masks, denormals-are-zero. The low
    // six bits are sticky exception flags that any arithmetic may raise, the host's included.
    static unsigned controlBits(unsigned mxcsr) { return mxcsr & ~0x3Fu; }

    std::unique_ptr<PluginLibrary> library;
    AEffect* effect = nullptr;
    std::vector<float> in[2], out[2];
    float* inputs[2] = {};
    float* outputs[2] = {};
    uint32_t noise = 1;
    int mxcsrChanges = 0;
};

// Where the allocations below escape to, so the compiler keeps them.
void* volatile escaped = nullptr;

TEST(AudioThreadGuard, CountsTheCallsItStandsIn) {
    resetAudioThreadCalls();
    {
        AudioCallScope audio;
        escaped = std::malloc(64);
        std::free(escaped);
        escaped = new int(3);
        delete static_cast<int*>(escaped);
    }
    // malloc, free, and operator new and delete through them.
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::heap), 4);
    {
        AudioCallScope audio;
        HostCallScope host;
        escaped = std::malloc(64);
        std::free(escaped);
    }
    escaped = std::malloc(64);
    std::free(escaped);
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::heap), 4);
}

TEST(AudioThreadGuard, CountsThePageFaultsOfTheAudioCallAlone) {
    constexpr std::size_t kPages = 8;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* fresh =
        mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(fresh, MAP_FAILED);
    auto* bytes = static_cast<volatile char*>(fresh);
    resetAudioThreadPageFaults();
    {
        AudioCallScope audio;
        for (std::size_t i = 0; i < kPages / 2; ++i)
            bytes[i * page] = 1;
        HostCallScope host;
        for (std::size_t i = kPages / 2; i < kPages; ++i)
            bytes[i * page] = 1;
    }
    EXPECT_EQ(audioThreadPageFaults(), long{kPages / 2}) << "the host's half is not counted";
    munmap(fresh, kPages * page);
}

TEST(AudioThreadGuard, SeesThePluginsOwnCalls) {
    // Building an instance allocates; counted as audio work, it shows that the module's calls
    // reach this program's definitions.
    std::string error;
    auto library = PluginLibrary::load(KESTRA_PLUGIN_PATH, &error);
    ASSERT_TRUE(library) << error;
    resetAudioThreadCalls();
    AEffect* effect = nullptr;
    {
        AudioCallScope audio;
        effect = library->entry()(realtimeHost);
    }
    ASSERT_NE(effect, nullptr);
    EXPECT_GT(audioThreadCalls(AudioThreadCall::heap), 0);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST_P(RealtimeSafetyTest, AudioCallsAreRealtimeSafeAfterTheFirstBlock) {
    const EngineState& state = GetParam();
    for (const auto& [index, value] : state.parameters)
        effect->setParameter(effect, index, value);
    // The editor open as well: parameter changes then also reach its widgets.
    ASSERT_EQ(dispatch(effEditOpen), 1);
    std::vector<VstMidiEvent> start;
    if (state.note >= 0)
        start.push_back(PluginHost::midiEvent(17, 0x90, static_cast<uint8_t>(state.note), 100));
    audioBlock(start, -1, 0.0f, kDefaultMxcsr);
    resetAudioThreadCalls();
    mxcsrChanges = 0;

    // Hosts' control registers: the default, flush-to-zero with denormals-are-zero, and
    // rounding toward zero; every exception masked in each.
    const unsigned hostRegisters[] = {kDefaultMxcsr, 0x9FC0, 0x7F80};
    // Past the rings' four seconds, so every page of them has been written.
    for (int block = 0; block < kBlocks; ++block) {
        std::vector<VstMidiEvent> midi;
        if (block % 7 == 3 && state.note >= 0) {
            // Retrigger: release and press again within the block, and a reset now and then.
            midi.push_back(PluginHost::midiEvent(5, 0x80, static_cast<uint8_t>(state.note), 0));
            midi.push_back(PluginHost::midiEvent(90, 0x90, static_cast<uint8_t>(state.note), 90));
        }
        if (block % 50 == 49)
            midi.push_back(PluginHost::midiEvent(200, 0xB0, 123, 0));
        const int32_t automated = block % 3 == 0 ? 3 : -1; // the position, as a host's lane
        audioBlock(midi, automated, static_cast<float>(block % 10) / 10.0f,
                   hostRegisters[block % 3]);
        if (block % 20 == 0)
            dispatch(effEditIdle);
    }
    dispatch(effEditClose);
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::heap), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::lock), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::sleep), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::file), 0) << state.name;
    EXPECT_EQ(audioThreadCalls(AudioThreadCall::other), 0) << state.name;
    EXPECT_EQ(audioThreadPageFaults(), 0) << state.name << ", from the activation on";
    EXPECT_EQ(mxcsrChanges, 0) << state.name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryEngineState, RealtimeSafetyTest,
    ::testing::Values(
        EngineState{"idle", {}, -1}, EngineState{"note repeat, beats", {}, 50},
        EngineState{"note repeat, fine beats", {{0, kMenuStep}}, 54},
        EngineState{"note repeat, pitched", {{0, 2 * kMenuStep}}, 60},
        EngineState{"switch repeat, low-pass", {{7, kMenuStep}, {9, 1.0f}, {5, 1.0f}}, -1},
        EngineState{"switch repeat, high-pass, reversed",
                    {{7, 2 * kMenuStep}, {9, 0.5f}, {6, 1.0f}, {5, 1.0f}},
                    -1},
        EngineState{"switch repeat with a held note", {{7, kMenuStep}, {5, 1.0f}}, 52}),
    [](const ::testing::TestParamInfo<EngineState>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

} // namespace

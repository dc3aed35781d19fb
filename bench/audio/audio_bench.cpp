// SPDX-License-Identifier: MIT
// Cost of the built module's audio call: one 256-frame stereo block at 44100 Hz through
// processReplacing (with its events through effProcessEvents), as a host calls it, in each state
// of the plug-in, beside a memcpy of the same stereo block. Each benchmark runs five times on one
// core; the table at the end gives min and median as multiples of memcpy.
//
//   KESTRA_BENCH_BASELINE=path/Kestra.so  also measures that module, in the same run: its
//                                         benchmarks are named before/..., the built one's
//                                         after/...
//
// The cost of one event is (events_128 - idle) / 128 against (events_16 - idle) / 16: controller
// 64, which does nothing audible, spread over the block, so what is measured is the cutting.
#include "bench/PageAlignedFloats.h"
#include "bench/RatioReport.h"
#include "host/PluginHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBlock = 256;
constexpr int32_t kRate = 44100;
constexpr int32_t kInputBlocks = 64;
constexpr int32_t kRestartBlocks = 86; // a held note or pad press of about half a second
constexpr int32_t kRingBlocks = 4 * kRate / kBlock + 1;

// Parameter indices and values as a host sends them.
constexpr int32_t kParamMode = 0;
constexpr int32_t kParamPosition = 3;
constexpr int32_t kParamCutoff = 4;
constexpr int32_t kParamRepeat = 5;
constexpr int32_t kParamFilter = 7;
constexpr int32_t kParamResonance = 9;
constexpr float kMenuStep = 1.0f / 128.0f; // menu entry k is k / 128
constexpr uint8_t kNoteOn = 0x90, kNoteOff = 0x80, kController = 0xB0;

std::unique_ptr<PluginLibrary> loadModule(const std::string& path) {
    std::string error;
    auto library = PluginLibrary::load(path, &error);
    if (!library) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
    return library;
}

class Noise {
public:
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / (1 << 23);
    }

private:
    uint32_t state = 1;
};

// One instance, resumed at 44100 Hz with 256-frame blocks, its rings filled with noise.
class ModuleRig {
public:
    explicit ModuleRig(const PluginLibrary& library)
        : host(library), input(2 * kInputBlocks * kBlock), output(2 * kBlock) {
        Noise noise;
        for (float& sample : input)
            sample = 0.5f * noise.next();
        host.blockSizeAnswer = kBlock;
        host.sampleRateAnswer = kRate;
        host.setTempo(120.0);
        if (!host.open())
            std::exit(1);
        host.dispatch(effOpen);
        host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        host.dispatch(effSetBlockSize, 0, kBlock);
        host.dispatch(effMainsChanged, 0, 1);
        for (int32_t i = 0; i < kRingBlocks; ++i)
            block();
    }
    ~ModuleRig() {
        host.dispatch(effMainsChanged, 0, 0);
        host.close();
    }

    void block() {
        const std::size_t offset = static_cast<std::size_t>(next) * 2 * kBlock;
        float* inputs[2] = {input.data() + offset, input.data() + offset + kBlock};
        float* outputs[2] = {output.data(), output.data() + kBlock};
        host.processReplacing(inputs, outputs, kBlock);
        benchmark::DoNotOptimize(output.data());
        next = (next + 1) % kInputBlocks;
    }
    void copyBlock() {
        const std::size_t offset = static_cast<std::size_t>(next) * 2 * kBlock;
        std::memcpy(output.data(), input.data() + offset, 2 * kBlock * sizeof(float));
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
        next = (next + 1) % kInputBlocks;
    }

    PluginHost host;
    kestra_bench::PageAlignedFloats input;
    kestra_bench::PageAlignedFloats output;
    int32_t next = 0;
};

void runMemcpy(benchmark::State& state, const PluginLibrary* library) {
    ModuleRig rig(*library);
    for (auto _ : state)
        rig.copyBlock();
}

void runIdle(benchmark::State& state, const PluginLibrary* library) {
    ModuleRig rig(*library);
    for (auto _ : state)
        rig.block();
}

// A held note, released and pressed again every kRestartBlocks so slice copies are included.
void runNote(benchmark::State& state, const PluginLibrary* library, float mode) {
    ModuleRig rig(*library);
    rig.host.setParameter(kParamMode, mode);
    const VstMidiEvent restart[] = {PluginHost::midiEvent(0, kNoteOff, 50, 0),
                                    PluginHost::midiEvent(0, kNoteOn, 50, 100)};
    int32_t blocks = 0;
    for (auto _ : state) {
        if (blocks++ % kRestartBlocks == 0)
            rig.host.sendEvents(restart);
        rig.block();
    }
}

// The pad held down on the low-pass at resonance 1 and moving: cutoff and position change at
// every block, as a host's automation sends them; pressed again every kRestartBlocks.
void runSwitchLowPass(benchmark::State& state, const PluginLibrary* library) {
    ModuleRig rig(*library);
    rig.host.setParameter(kParamFilter, kMenuStep);
    rig.host.setParameter(kParamResonance, 1.0f);
    int32_t blocks = 0;
    for (auto _ : state) {
        const int32_t step = blocks++ % kRestartBlocks;
        rig.host.setParameter(kParamRepeat, step == 0 ? 0.0f : 1.0f);
        rig.host.setParameter(kParamCutoff, 0.2f + 0.005f * static_cast<float>(step));
        rig.host.setParameter(kParamPosition, 0.3f + 0.002f * static_cast<float>(step));
        rig.block();
    }
}

void runEvents(benchmark::State& state, const PluginLibrary* library, int32_t count) {
    ModuleRig rig(*library);
    std::vector<VstMidiEvent> events;
    for (int32_t i = 0; i < count; ++i)
        events.push_back(PluginHost::midiEvent(i * kBlock / count, kController, 64, 0));
    for (auto _ : state) {
        rig.host.sendEvents(events);
        rig.block();
    }
}

void registerModule(const std::string& group, const PluginLibrary* library) {
    using kestra_bench::repeated;
    repeated(benchmark::RegisterBenchmark((group + "memcpy").c_str(), runMemcpy, library));
    repeated(benchmark::RegisterBenchmark((group + "idle").c_str(), runIdle, library));
    repeated(benchmark::RegisterBenchmark((group + "note_50").c_str(), runNote, library, 0.0f));
    repeated(benchmark::RegisterBenchmark((group + "pitched_50").c_str(), runNote, library,
                                          2 * kMenuStep));
    repeated(benchmark::RegisterBenchmark((group + "switch_lowpass_res1").c_str(), runSwitchLowPass,
                                          library));
    repeated(benchmark::RegisterBenchmark((group + "events_16").c_str(), runEvents, library, 16));
    repeated(benchmark::RegisterBenchmark((group + "events_128").c_str(), runEvents, library, 128));
}

} // namespace

int main(int argc, char** argv) {
    setenv("KESTRA_GUI", "headless", 1);
    const char* baselinePath = std::getenv("KESTRA_BENCH_BASELINE");
    std::unique_ptr<PluginLibrary> baseline;
    if (baselinePath)
        baseline = loadModule(baselinePath);
    const std::unique_ptr<PluginLibrary> built = loadModule(KESTRA_PLUGIN_PATH);
    if (baseline)
        registerModule("before/", baseline.get());
    registerModule(baseline ? "after/" : "module/", built.get());
    return kestra_bench::runPinned(argc, argv, "memcpy");
}

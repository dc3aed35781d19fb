// SPDX-License-Identifier: MIT
// What one instance costs a host, measured side by side with the reference figure: a memset of
// as many bytes as the four capture buffers hold (two rings and two slice buffers) into a buffer
// already touched. The instance is made through the built module's entry point with the skins and
// a settings store beside it, as a host that has run the plug-in before finds them.
//
// BM_InstanceResidentMemory reports, as counters in MB (10^6 bytes), the resident memory an
// instance adds to the process after create, open and resume, and after ten seconds of noise at
// 44100 Hz without a repeat.
#include "engine/CaptureLoop.h"
#include "host/PluginHost.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr std::size_t kCaptureBufferBytes = 4 * std::size_t{kCaptureLength} * sizeof(float);
constexpr int32_t kSampleRate = 44100;
constexpr int32_t kBlock = 512;

// The module, loaded once, with a settings store of its own in the build tree.
const PluginLibrary& plugin() {
    static const std::unique_ptr<PluginLibrary> library = [] {
        std::filesystem::remove_all(KESTRA_BENCH_CONFIG_DIR);
        std::filesystem::create_directories(KESTRA_BENCH_CONFIG_DIR);
        setenv("XDG_CONFIG_HOME", KESTRA_BENCH_CONFIG_DIR, 1);
        std::string error;
        auto loaded = PluginLibrary::load(KESTRA_PLUGIN_PATH, &error);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        return loaded;
    }();
    return *library;
}

// What a host does before the first block: create, open, rate, block size, resume.
bool openAndResume(PluginHost& host) {
    if (!host.open())
        return false;
    host.dispatch(effOpen);
    host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
    host.dispatch(effSetBlockSize, 0, kBlock);
    host.dispatch(effMainsChanged, 0, 1);
    return true;
}

void closeInstance(PluginHost& host) {
    host.dispatch(effMainsChanged, 0, 0);
    host.close();
}

// Stereo noise, one block, and the host's output buffers for it.
struct NoiseBlock {
    NoiseBlock() : left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock) {
        std::minstd_rand random(7);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (int32_t i = 0; i < kBlock; ++i) {
            left[i] = noise(random);
            right[i] = noise(random);
        }
    }
    void play(PluginHost& host, int32_t frames) {
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        for (int32_t done = 0; done < frames; done += kBlock)
            host.processReplacing(inputs, outputs, kBlock);
    }
    std::vector<float> left, right, outLeft, outRight;
};

// The process's resident memory in bytes, after the C library has handed its free heap pages
// back, so that heap memory an instance reuses is counted as the instance's.
double residentBytes() {
    malloc_trim(0);
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0.0;
    long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE))
                     : 0.0;
}

void BM_MemsetCaptureBufferBytes(benchmark::State& state) {
    std::vector<unsigned char> buffer(kCaptureBufferBytes, 1);
    for (auto _ : state) {
        std::memset(buffer.data(), 0, buffer.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_MemsetCaptureBufferBytes);

void BM_CreateOpenResumeClose(benchmark::State& state) {
    PluginHost host(plugin());
    for (auto _ : state) {
        if (!openAndResume(host)) {
            state.SkipWithError("the plug-in refused to open");
            return;
        }
        closeInstance(host);
    }
}
BENCHMARK(BM_CreateOpenResumeClose);

void BM_InstanceResidentMemory(benchmark::State& state) {
    NoiseBlock noise;
    constexpr int32_t kTenSeconds = 10 * kSampleRate;
    for (auto _ : state) {
        // A warm-up instance brings the module's code and the C library's state in first.
        PluginHost warmUp(plugin());
        PluginHost host(plugin());
        if (!openAndResume(warmUp)) {
            state.SkipWithError("the plug-in refused to open");
            return;
        }
        noise.play(warmUp, kBlock);
        closeInstance(warmUp);

        const double before = residentBytes();
        openAndResume(host);
        const double created = residentBytes();
        noise.play(host, kTenSeconds);
        const double played = residentBytes();
        closeInstance(host);

        state.counters["before_audio_MB"] = (created - before) / 1e6;
        state.counters["after_10s_MB"] = (played - before) / 1e6;
    }
}
BENCHMARK(BM_InstanceResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

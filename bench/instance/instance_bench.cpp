// SPDX-License-Identifier: MIT
// What one instance costs a host, measured side by side with the reference figures: a memset of
// as many bytes as the capture buffers hold (two rings and two slice buffers) into a buffer
// already touched, and a first write to each page of a fresh mapping of that size. The instance
// is made through the built module's entry point with the skins and a settings store beside it,
// as a host that has run the plug-in before finds them.
//
// Aims: creating (and opening) an instance costs at most one warm memset of the capture bytes
// (BM_CreateOpenClose against BM_MemsetCaptureBufferBytes); activating it (resume) at most 1.5x
// touching as many fresh pages (BM_Resume against BM_TouchFreshCapturePages).
//
// BM_InstanceResidentMemory reports, as counters in MB (10^6 bytes), the resident memory an
// instance adds to the process after create and open (at most 0.6 MB), after resume (its
// capture buffers, resident from then on, plus at most 0.5 MB), and after ten seconds of noise
// at 44100 Hz without a repeat.
//
//   KESTRA_BENCH_PLUGIN=path/Kestra.so  measures that module instead of the built one
//   KESTRA_BENCH_CPU=N                  the core to pin to (default: the one it starts on)
#include "bench/RatioReport.h"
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
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kCaptureBufferBytes =
    2 * CaptureLoop::storageLength(kCaptureLength) * sizeof(float);
constexpr int32_t kSampleRate = 44100;
constexpr int32_t kBlock = 512;

// The module, loaded once, with a settings store of its own in the build tree.
const PluginLibrary& plugin() {
    static const std::unique_ptr<PluginLibrary> library = [] {
        std::filesystem::remove_all(KESTRA_BENCH_CONFIG_DIR);
        std::filesystem::create_directories(KESTRA_BENCH_CONFIG_DIR);
        setenv("XDG_CONFIG_HOME", KESTRA_BENCH_CONFIG_DIR, 1);
        std::string error;
        const char* chosen = std::getenv("KESTRA_BENCH_PLUGIN");
        auto loaded = PluginLibrary::load(chosen ? chosen : KESTRA_PLUGIN_PATH, &error);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        return loaded;
    }();
    return *library;
}

// What a host does when it creates an instance: create, open, rate and block size.
bool create(PluginHost& host) {
    if (!host.open())
        return false;
    host.dispatch(effOpen);
    host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
    host.dispatch(effSetBlockSize, 0, kBlock);
    return true;
}

void resume(PluginHost& host) {
    host.dispatch(effMainsChanged, 0, 1);
}

// Everything before the first block.
bool openAndResume(PluginHost& host) {
    if (!create(host))
        return false;
    resume(host);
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

void BM_TouchFreshCapturePages(benchmark::State& state) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (auto _ : state) {
        void* pages = mmap(nullptr, kCaptureBufferBytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) {
            state.SkipWithError("no memory");
            return;
        }
        auto* bytes = static_cast<volatile unsigned char*>(pages);
        for (std::size_t at = 0; at < kCaptureBufferBytes; at += page)
            bytes[at] = 1;
        munmap(pages, kCaptureBufferBytes);
    }
}
BENCHMARK(BM_TouchFreshCapturePages);

void BM_CreateOpenClose(benchmark::State& state) {
    PluginHost host(plugin());
    for (auto _ : state) {
        if (!create(host)) {
            state.SkipWithError("the plug-in refused to open");
            return;
        }
        host.close();
    }
}
BENCHMARK(BM_CreateOpenClose);

// Resume alone, each time on a fresh instance (made and closed outside the timing): the rings'
// pages are made resident here.
void BM_Resume(benchmark::State& state) {
    PluginHost host(plugin());
    for (auto _ : state) {
        state.PauseTiming();
        if (!create(host)) {
            state.SkipWithError("the plug-in refused to open");
            return;
        }
        state.ResumeTiming();
        resume(host);
        state.PauseTiming();
        closeInstance(host);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Resume);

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
        create(host);
        const double created = residentBytes();
        resume(host);
        const double resumed = residentBytes();
        noise.play(host, kTenSeconds);
        const double played = residentBytes();
        closeInstance(host);

        state.counters["created_MB"] = (created - before) / 1e6;
        state.counters["resumed_MB"] = (resumed - before) / 1e6;
        state.counters["resumed_beyond_capture_MB"] =
            (resumed - before - static_cast<double>(kCaptureBufferBytes)) / 1e6;
        state.counters["after_10s_MB"] = (played - before) / 1e6;
    }
}
BENCHMARK(BM_InstanceResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// Pinned to one core like the cost benchmarks, so that a creation and its floor run alike.
int main(int argc, char** argv) {
    kestra_bench::pinToOneCore();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

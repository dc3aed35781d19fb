// SPDX-License-Identifier: MIT
// kestra-render on an hour of stereo 44.1 kHz audio, beside `sox in.wav out.wav` on the same file
// in the same run: wall time and peak resident memory of each program (wait4's rusage), the
// median of three runs each. Two scenes: a light one (two notes and a pad ramp) and a busy one,
// the pad held on the low-pass for the whole file. The goals are at most 64 MB resident and at
// most twice sox's time for each scene; the program exits 1 when one is missed.
//
//   render_bench [--benchmark_...]   (needs sox; the input is made once, in the build folder)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kMostMegabytes = 64.0;
constexpr double kMostTimesSox = 2.0;

const fs::path kFolder = KESTRA_BENCH_FOLDER;
const fs::path kInput = kFolder / "hour.wav";

struct Measured {
    double seconds = 0.0;
    double megabytes = 0.0;
};

// Runs a program to its end, quietly; its time and peak resident memory.
Measured runProgram(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "render_bench: %s failed\n", arguments[0].c_str());
        std::exit(1);
    }
    return {std::chrono::duration<double>(end - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

void makeInput() {
    if (fs::exists(kInput))
        return;
    fs::create_directories(kFolder);
    const fs::path partial = kFolder / "hour.partial.wav";
    runProgram({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", partial.string(), "synth",
                "3600", "pinknoise", "vol", "0.5"});
    fs::rename(partial, kInput);
}

Measured gSox;
Measured gRender;
Measured gBusyRender;

// The median time and the largest peak over the iterations.
void measure(benchmark::State& state, Measured& overall,
             const std::vector<std::string>& arguments) {
    makeInput();
    std::vector<double> times;
    for (auto _ : state) {
        const Measured run = runProgram(arguments);
        state.SetIterationTime(run.seconds);
        times.push_back(run.seconds);
        overall.megabytes = std::max(overall.megabytes, run.megabytes);
    }
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    overall.seconds = times[times.size() / 2];
    state.counters["median_s"] = overall.seconds;
    state.counters["peak_MB"] = overall.megabytes;
}

void SoxCopy(benchmark::State& state) {
    measure(state, gSox, {"sox", kInput.string(), (kFolder / "sox-out.wav").string()});
}

void KestraRender(benchmark::State& state) {
    // Two notes and a pad ramp so that the plug-in repeats and filters, not just passes through.
    measure(state, gRender,
            {KESTRA_RENDER_PATH, kInput.string(), (kFolder / "render-out.wav").string(), "-y", "-q",
             "--notes", "50@10:20,52@4000:4100", "--filter", "lp", "--pad",
             "0.3,0->0.5,0.8@5000:5400"});
}

// The pad held on the low-pass, resonance 1, from the first second to the end: the filter runs
// on every sample.
void KestraRenderBusy(benchmark::State& state) {
    measure(state, gBusyRender,
            {KESTRA_RENDER_PATH, kInput.string(), (kFolder / "render-busy-out.wav").string(), "-y",
             "-q", "--filter", "lp", "--resonance", "1", "--pad", "0.3,0.2->0.6,0.7@1s:3600s"});
}

// One scene's verdict; false when a goal is missed.
bool report(const char* scene, const Measured& render) {
    const double ratio = render.seconds / gSox.seconds;
    const bool memoryMet = render.megabytes <= kMostMegabytes;
    const bool timeMet = ratio <= kMostTimesSox;
    std::printf("kestra-render, %s: %.1f MB peak (goal %.0f MB: %s), %.2fx the median time of "
                "sox (goal %.1fx: %s)\n",
                scene, render.megabytes, kMostMegabytes, memoryMet ? "met" : "MISSED", ratio,
                kMostTimesSox, timeMet ? "met" : "MISSED");
    return memoryMet && timeMet;
}

} // namespace

BENCHMARK(SoxCopy)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(KestraRender)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(KestraRenderBusy)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gSox.seconds <= 0.0)
        return 0; // a filter left sox out: nothing to compare
    bool met = true;
    if (gRender.seconds > 0.0)
        met = report("notes and a pad ramp", gRender) && met;
    if (gBusyRender.seconds > 0.0)
        met = report("the pad held on the low-pass", gBusyRender) && met;
    return met ? 0 : 1;
}

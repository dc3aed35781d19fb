// SPDX-License-Identifier: MIT
// kestra-render on 5 and 20 minutes of stereo 44.1 kHz audio, beside `sox in.wav out.wav` on the
// same file in the same run: wall time and peak resident memory of each program (wait4's
// rusage), the median time of five runs each and the largest peak. Two scenes: a light one (two
// notes and a pad ramp) and a busy one, the pad held on the low-pass for the whole file. The goals
// are at most 64 MB resident and at most twice sox's median time for each scene and length; after
// the benchmarks a table gives the figures, and the program exits 1 when a goal is missed.
//
//   render_bench [--benchmark_...]   (needs sox; the inputs are made once, in the build folder)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kMostMegabytes = 64.0;
constexpr double kMostTimesSox = 2.0;
constexpr int kRuns = 5;
constexpr int kLengthsInMinutes[] = {5, 20};

const fs::path kFolder = KESTRA_BENCH_FOLDER;

fs::path inputFor(int minutes) {
    return kFolder / (std::to_string(minutes) + "-minutes.wav");
}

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

void makeInput(int minutes) {
    const fs::path input = inputFor(minutes);
    if (fs::exists(input))
        return;
    fs::create_directories(kFolder);
    const fs::path partial = kFolder / "partial.wav";
    runProgram({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", partial.string(), "synth",
                std::to_string(minutes * 60), "pinknoise", "vol", "0.5"});
    fs::rename(partial, input);
}

// Scene name -> length in minutes -> figures.
std::map<std::string, std::map<int, Measured>> gMeasured;

// The median time and the largest peak over the runs.
void measure(benchmark::State& state, const std::string& scene,
             const std::vector<std::string>& arguments) {
    const int minutes = static_cast<int>(state.range(0));
    makeInput(minutes);
    std::vector<double> times;
    Measured& overall = gMeasured[scene][minutes];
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

constexpr const char* kSox = "sox copy";
constexpr const char* kLight = "notes and a pad ramp";
constexpr const char* kBusy = "the pad held on the low-pass";

void SoxCopy(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    measure(state, kSox, {"sox", inputFor(minutes).string(), (kFolder / "sox-out.wav").string()});
}

// Two notes and a pad ramp so that the plug-in repeats and filters, not just passes through.
void KestraRender(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    measure(state, kLight,
            {KESTRA_RENDER_PATH, inputFor(minutes).string(), (kFolder / "render-out.wav").string(),
             "-y", "-q", "--notes", "50@10:20,52@400:500", "--filter", "lp", "--pad",
             "0.3,0->0.5,0.8@200:240"});
}

// The pad held on the low-pass, resonance 1, from the first second to the end: the filter runs
// on every sample.
void KestraRenderBusy(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    measure(state, kBusy,
            {KESTRA_RENDER_PATH, inputFor(minutes).string(),
             (kFolder / "render-busy-out.wav").string(), "-y", "-q", "--filter", "lp",
             "--resonance", "1", "--pad",
             "0.3,0.2->0.6,0.7@1s:" + std::to_string(minutes * 60) + "s"});
}

void lengths(benchmark::internal::Benchmark* b) {
    for (const int minutes : kLengthsInMinutes)
        b->Arg(minutes);
    b->UseManualTime()->Unit(benchmark::kSecond)->Iterations(kRuns);
}

// The table of every scene and length; false when a goal is missed.
bool report() {
    bool met = true;
    std::printf("\n%-30s %7s %9s %9s %7s %8s  %s\n", "scene", "length", "median s", "sox s",
                "x sox", "peak MB", "goals (2x sox, 64 MB)");
    for (const char* scene : {kLight, kBusy})
        for (const auto& [minutes, render] : gMeasured[scene]) {
            const Measured sox = gMeasured[kSox][minutes];
            if (sox.seconds <= 0.0 || render.seconds <= 0.0)
                continue;
            const double ratio = render.seconds / sox.seconds;
            const bool sceneMet = ratio <= kMostTimesSox && render.megabytes <= kMostMegabytes;
            std::printf("%-30s %4d min %9.2f %9.2f %7.2f %8.1f  %s\n", scene, minutes,
                        render.seconds, sox.seconds, ratio, render.megabytes,
                        sceneMet ? "met" : "MISSED");
            met = met && sceneMet;
        }
    return met;
}

} // namespace

BENCHMARK(SoxCopy)->Apply(lengths);
BENCHMARK(KestraRender)->Apply(lengths);
BENCHMARK(KestraRenderBusy)->Apply(lengths);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return report() ? 0 : 1;
}

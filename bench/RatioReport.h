// SPDX-License-Identifier: MIT
// What the cost benchmarks share: every benchmark runs kRepetitions times on one core, and after
// the usual console output a table gives each one's min and median per iteration as a multiple
// of a floor benchmark of the same group (the part of a name up to its last '/', so that
// "before/idle" is compared with "before/memcpy"), the figures the aims are written in.
//
//   KESTRA_BENCH_CPU=N   the core to pin to (default: the one the program starts on)
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace kestra_bench {

constexpr int kRepetitions = 5;

inline double minimumOf(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Five repetitions with their min and median; the repetitions themselves stay out of the output.
// BENCHMARK(name)->Apply(repeated), or repeated(RegisterBenchmark(...)).
inline void repeated(benchmark::internal::Benchmark* b) {
    b->Repetitions(kRepetitions)->ComputeStatistics("min", minimumOf)->ReportAggregatesOnly(true);
}

inline void pinToOneCore() {
#ifdef __linux__
    const char* chosen = std::getenv("KESTRA_BENCH_CPU");
    const int cpu = chosen ? std::atoi(chosen) : sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (cpu < 0 || sched_setaffinity(0, sizeof set, &set) != 0)
        std::fprintf(stderr, "could not pin to core %d\n", cpu);
    else
        std::printf("pinned to core %d\n", cpu);
#endif
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::string floor) : floor_(std::move(floor)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate)
                continue;
            // The name without the "/repeats:5" the repetitions add.
            const std::string name = run.run_name.args.empty()
                                         ? run.run_name.function_name
                                         : run.run_name.function_name + "/" + run.run_name.args;
            Figures& figures = figures_[name];
            if (run.aggregate_name == "min")
                figures.min = run.GetAdjustedCPUTime();
            else if (run.aggregate_name == "median")
                figures.median = run.GetAdjustedCPUTime();
            if (order_.empty() || order_.back() != name)
                order_.push_back(name);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %12s %12s %9s %9s\n", "benchmark (cpu time per iteration)", "min",
                    "median", "min/fl", "med/fl");
        for (const std::string& name : order_) {
            const Figures& figures = figures_[name];
            const Figures* floor = floorOf(name);
            std::printf("%-44s %12.1f %12.1f", name.c_str(), figures.min, figures.median);
            if (floor && floor->min > 0.0 && floor->median > 0.0)
                std::printf(" %9.2f %9.2f", figures.min / floor->min,
                            figures.median / floor->median);
            std::printf("\n");
        }
        std::printf("(fl: %s of the same group, time in the benchmarks' units)\n", floor_.c_str());
    }

private:
    struct Figures {
        double min = 0.0;
        double median = 0.0;
    };

    const Figures* floorOf(const std::string& name) const {
        const std::size_t slash = name.rfind('/');
        const std::string group = slash == std::string::npos ? "" : name.substr(0, slash + 1);
        const auto found = figures_.find(group + floor_);
        return found == figures_.end() ? nullptr : &found->second;
    }

    std::string floor_;
    std::map<std::string, Figures> figures_;
    std::vector<std::string> order_;
};

// The main of a cost benchmark whose floor is the benchmark named `floor`.
inline int runPinned(int argc, char** argv, const char* floor) {
    pinToOneCore();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(floor);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace kestra_bench

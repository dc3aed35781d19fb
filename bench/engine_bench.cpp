// SPDX-License-Identifier: MIT
// Cost of one 256-frame stereo block through RepeatEngine in each of its states.
//
// Every iteration is one block of the shell's cycle: copy the input block to the output buffers,
// then render them in place. `memcpy` is that copy alone, the floor every state is compared with.
// Inputs are pre-generated noise, so no iteration pays for making its signal. Each benchmark
// runs five times on one core; the table at the end gives min and median as multiples of memcpy
// (aims: idle at most 2x, every repeat state at most 3x).
#include "bench/PageAlignedFloats.h"
#include "bench/RatioReport.h"
#include "engine/RepeatEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kBlock = 256;
constexpr int32_t kInputBlocks = 64;
constexpr int32_t kRestartBlocks = 86; // a held note or pad press of about half a second

class Noise {
public:
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / (1 << 23);
    }

private:
    uint32_t state = 1;
};

class Rig {
public:
    Rig()
        : inputLeft(kInputBlocks * kBlock), inputRight(kInputBlocks * kBlock), output(2 * kBlock),
          left(output.data()), right(output.data() + kBlock) {
        Noise noise;
        for (std::size_t i = 0; i < inputLeft.size(); ++i) {
            inputLeft[i] = 0.5f * noise.next();
            inputRight[i] = 0.5f * noise.next();
        }
        engine.reset();
        engine.setBuffers(kBlock);
        for (int32_t i = 0; i < kCaptureLength / kBlock; ++i) // fill the rings
            block();
    }

    void set(EngineInput input, float value) { engine.inputs().set(input, value); }
    void setSampleRate(int32_t rate) { engine.inputs().setSampleRate(rate); }

    void copyInput() {
        const std::size_t offset = static_cast<std::size_t>(next) * kBlock;
        std::memcpy(left, inputLeft.data() + offset, kBlock * sizeof(float));
        std::memcpy(right, inputRight.data() + offset, kBlock * sizeof(float));
        next = (next + 1) % kInputBlocks;
    }
    void block() {
        copyInput();
        engine.render(kBlock, left, right);
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
    void silentBlock(bool burst) {
        std::fill(left, left + kBlock, burst ? 1.0f : 0.0f);
        std::fill(right, right + kBlock, burst ? -1.0f : 0.0f);
        engine.render(kBlock, left, right);
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }

    RepeatEngine engine; // at 44100 Hz and 120 beats per minute
    kestra_bench::PageAlignedFloats inputLeft;
    kestra_bench::PageAlignedFloats inputRight;
    kestra_bench::PageAlignedFloats output; // the two channels of one block, one after the other
    float* const left;
    float* const right;
    int32_t next = 0;
};

// A held note, released and pressed again every kRestartBlocks so slice copies are included.
void runNoteRepeat(benchmark::State& state, float modeSlot, int32_t note) {
    Rig rig;
    rig.set(EngineInput::RepeatMode, modeSlot);
    int32_t blocks = 0;
    for (auto _ : state) {
        if (blocks++ % kRestartBlocks == 0) {
            rig.engine.noteOff();
            rig.engine.noteOn(note);
        }
        rig.block();
    }
}

// The pad held down and moving: cutoff and position change at every block, so the filter
// coefficients are recomputed at every render.
void runSwitchRepeat(benchmark::State& state, float filterType) {
    Rig rig;
    rig.set(EngineInput::FilterType, filterType);
    rig.set(EngineInput::Resonance, 0.6f);
    rig.set(EngineInput::Position, 0.4f);
    rig.set(EngineInput::Repeat, 1.0f);
    int32_t blocks = 0;
    for (auto _ : state) {
        const int32_t step = blocks++ % kRestartBlocks;
        rig.set(EngineInput::Cutoff, 0.2f + 0.005f * static_cast<float>(step));
        rig.set(EngineInput::Position, 0.3f + 0.002f * static_cast<float>(step));
        rig.block();
    }
}

void memcpy_floor(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        rig.copyInput();
        benchmark::DoNotOptimize(rig.left);
        benchmark::DoNotOptimize(rig.right);
    }
}

void idle(benchmark::State& state) {
    Rig rig;
    for (auto _ : state)
        rig.block();
}

void note_divisions(benchmark::State& state) {
    runNoteRepeat(state, 0.0f, 50);
}
void note_fine(benchmark::State& state) {
    runNoteRepeat(state, 1.0f, 48);
}
void note_pitched(benchmark::State& state) {
    runNoteRepeat(state, 2.0f, 50);
}
void switch_lowpass(benchmark::State& state) {
    runSwitchRepeat(state, 1.0f);
}
void switch_highpass(benchmark::State& state) {
    runSwitchRepeat(state, 2.0f);
}

// The filter pair alone on the same blocks, with the same per-block coefficient changes.
void filter_only(benchmark::State& state) {
    Rig rig;
    SvfFilter left;
    SvfFilter right;
    int32_t blocks = 0;
    for (auto _ : state) {
        const int32_t step = blocks++ % kRestartBlocks;
        left.setParams(0.8f - 0.005f * static_cast<float>(step), 0.6f, 44100);
        right.copyParams(left);
        rig.copyInput();
        SvfFilter::processLowPassPair(left, right, rig.left, rig.right, kBlock);
        benchmark::DoNotOptimize(rig.left);
        benchmark::DoNotOptimize(rig.right);
    }
}

// 320 Hz at 8000 Hz: a 25-sample slice that wraps inside every fade.
void short_slice(benchmark::State& state) {
    Rig rig;
    rig.setSampleRate(8000);
    rig.set(EngineInput::RepeatMode, 2.0f);
    rig.engine.noteOn(100);
    for (auto _ : state)
        rig.block();
}

// The low-pass of a stopped switch repeat (filtered dry input) on a tail: one full-scale block
// every kRestartBlocks, silence in between, so the state keeps decaying through the range where
// floats turn subnormal. noise_tail runs the same filter on noise.
void runTail(benchmark::State& state, bool silent) {
    Rig rig;
    rig.set(EngineInput::FilterType, 1.0f);
    rig.set(EngineInput::Cutoff, 0.6f);
    rig.set(EngineInput::Resonance, 0.9f);
    rig.set(EngineInput::Repeat, 1.0f);
    rig.block();
    rig.engine.reset();
    int32_t blocks = 0;
    for (auto _ : state) {
        const bool burst = blocks++ % kRestartBlocks == 0;
        if (silent)
            rig.silentBlock(burst);
        else
            rig.block();
    }
}

void silent_tail(benchmark::State& state) {
    runTail(state, true);
}
void noise_tail(benchmark::State& state) {
    runTail(state, false);
}

// Times single renders one by one and reports the median, the 99th percentile and the slowest.
template <typename BeforeBlock>
void timeBlocks(benchmark::State& state, Rig& rig, BeforeBlock beforeBlock) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(state.max_iterations));
    int32_t blocks = 0;
    for (auto _ : state) {
        beforeBlock(blocks++);
        rig.copyInput();
        const auto begin = std::chrono::steady_clock::now();
        rig.engine.render(kBlock, rig.left, rig.right);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rig.left);
        benchmark::DoNotOptimize(rig.right);
        const double nanoseconds = std::chrono::duration<double, std::nano>(end - begin).count();
        times.push_back(nanoseconds);
        state.SetIterationTime(nanoseconds * 1e-9);
    }
    std::sort(times.begin(), times.end());
    auto percentile = [&](double p) {
        return times[static_cast<std::size_t>(p * static_cast<double>(times.size() - 1))];
    };
    state.counters["p50_ns"] = percentile(0.5);
    state.counters["p99_ns"] = percentile(0.99);
    state.counters["max_ns"] = times.back();
}

// A session's mix of states, each held for about half a second: idle, a note repeat in each
// mode, switch repeats with both filters (pad moving), a short pitched slice.
void jitter(benchmark::State& state) {
    Rig rig;
    timeBlocks(state, rig, [&rig](int32_t blocks) {
        const int32_t phase = (blocks / kRestartBlocks) % 7;
        if (blocks % kRestartBlocks == 0) {
            rig.engine.reset();
            rig.set(EngineInput::Repeat, 0.0f);
            rig.setSampleRate(44100);
            if (phase >= 1 && phase <= 3) {
                rig.set(EngineInput::RepeatMode, static_cast<float>(phase - 1));
                rig.engine.noteOn(phase == 3 ? 70 : 50);
            } else if (phase == 4 || phase == 5) {
                rig.set(EngineInput::RepeatMode, 0.0f);
                rig.set(EngineInput::FilterType, phase == 4 ? 1.0f : 2.0f);
                rig.set(EngineInput::Repeat, 1.0f);
            } else if (phase == 6) {
                rig.setSampleRate(8000);
                rig.set(EngineInput::RepeatMode, 2.0f);
                rig.engine.noteOn(100);
            }
        }
        rig.set(EngineInput::Cutoff, 0.2f + 0.005f * static_cast<float>(blocks % kRestartBlocks));
    });
}

// One state only, the dearest: a switch repeat with the low-pass, pad moving, restarted every
// half second. The spread here is the engine's own, not the difference between states.
void jitter_switch_lowpass(benchmark::State& state) {
    Rig rig;
    rig.set(EngineInput::FilterType, 1.0f);
    rig.set(EngineInput::Resonance, 0.6f);
    timeBlocks(state, rig, [&rig](int32_t blocks) {
        const int32_t step = blocks % kRestartBlocks;
        rig.set(EngineInput::Repeat, step == 0 ? 0.0f : 1.0f);
        rig.set(EngineInput::Cutoff, 0.2f + 0.005f * static_cast<float>(step));
        rig.set(EngineInput::Position, 0.3f + 0.002f * static_cast<float>(step));
    });
}

} // namespace

BENCHMARK(memcpy_floor)->Name("memcpy")->Apply(kestra_bench::repeated);
BENCHMARK(idle)->Apply(kestra_bench::repeated);
BENCHMARK(note_divisions)->Apply(kestra_bench::repeated);
BENCHMARK(note_fine)->Apply(kestra_bench::repeated);
BENCHMARK(note_pitched)->Apply(kestra_bench::repeated);
BENCHMARK(switch_lowpass)->Apply(kestra_bench::repeated);
BENCHMARK(switch_highpass)->Apply(kestra_bench::repeated);
BENCHMARK(filter_only)->Apply(kestra_bench::repeated);
BENCHMARK(short_slice)->Apply(kestra_bench::repeated);
BENCHMARK(silent_tail)->Apply(kestra_bench::repeated);
BENCHMARK(noise_tail)->Apply(kestra_bench::repeated);
BENCHMARK(jitter)->Iterations(10000)->UseManualTime();
BENCHMARK(jitter_switch_lowpass)->Iterations(10000)->UseManualTime();

int main(int argc, char** argv) {
    return kestra_bench::runPinned(argc, argv, "memcpy");
}

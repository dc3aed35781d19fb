// SPDX-License-Identifier: MIT
// The shell's audio path: one host block through the instance, dry and repeating, with the
// block cut at queued events; and queueing a full list of events.
#include "formats/vst2/RepeatEffect.h"
#include "host/QuietHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// An instance without a settings store to write to, ready for 512-sample blocks.
std::unique_ptr<RepeatEffect> makeEffect() {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    QuietHost::time.tempo = 120.0;
    auto effect = std::make_unique<RepeatEffect>(QuietHost::callback);
    effect->setBlockSize(512);
    return effect;
}

// A host event list of `count` MIDI events spread over one block.
struct EventList {
    explicit EventList(int count, uint8_t status) : midi(count), storage(2 + count) {
        list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = count;
        VstEvent** entries = list->events;
        for (int i = 0; i < count; ++i) {
            midi[i] = VstMidiEvent{};
            midi[i].type = kVstMidiType;
            midi[i].byteSize = sizeof(VstMidiEvent);
            midi[i].deltaFrames = i * 512 / count;
            midi[i].midiData[0] = static_cast<char>(status);
            midi[i].midiData[1] = 50;
            midi[i].midiData[2] = 100;
            entries[i] = reinterpret_cast<VstEvent*>(&midi[i]);
        }
    }
    std::vector<VstMidiEvent> midi;
    std::vector<void*> storage;
    VstEvents* list;
};

void BM_Block512(benchmark::State& state) {
    auto effect = makeEffect();
    const int events = static_cast<int>(state.range(0));
    const bool repeating = state.range(1) != 0;
    std::vector<float> left(512, 0.1f), right(512, -0.1f);
    float* buffers[2] = {left.data(), right.data()};
    EventList start(1, 0x90);
    if (repeating)
        effect->processEvents(start.list);
    // Controller 64 does nothing audible: the cost measured is the cutting itself.
    EventList cuts(events, 0xB0);
    for (auto _ : state) {
        if (events > 0)
            effect->processEvents(cuts.list);
        effect->processReplacing(buffers, buffers, 512);
        benchmark::DoNotOptimize(left.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_Block512)->ArgsProduct({{0, 16, 128}, {0, 1}});

void BM_QueueFullList(benchmark::State& state) {
    auto effect = makeEffect();
    EventList full(128, 0xB0);
    std::vector<float> left(512, 0.0f), right(512, 0.0f);
    float* buffers[2] = {left.data(), right.data()};
    for (auto _ : state) {
        effect->processEvents(full.list);
        state.PauseTiming();
        effect->processReplacing(buffers, buffers, 512); // empties the queue again
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueueFullList);

} // namespace

BENCHMARK_MAIN();

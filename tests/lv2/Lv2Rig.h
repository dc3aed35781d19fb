// SPDX-License-Identifier: MIT
// What the LV2 tests share: the built bundle in a lilv world, the VST 2 module it must sound
// like, and one scene played through both (notes, controllers, control changes inside blocks,
// tempo changes), the VST 2 host cutting its blocks at each change as VST 2 hosts do, the LV2
// host cutting its runs at control changes and sending tempo changes as time:Position events
// inside the run.
#pragma once

#include "host/Lv2Host.h"
#include "host/PluginHost.h"
#include "plugin/Descriptor.h"
#include "tests/conformance/PluginRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace lv2rig {

// The plug-in's permanent identity.
constexpr const char* kUri = kPluginDescriptor.lv2Uri;
constexpr const char* kUiUri = kPluginDescriptor.lv2UiUri;
constexpr char kStateKey[] = "https://qnfs.com/plugins/kestra#state";

enum Parameter : int32_t {
    kMode = 0,
    kPad = 1,
    kSpare1 = 2,
    kPosition = 3,
    kCutoff = 4,
    kRepeat = 5,
    kReverse = 6,
    kFilter = 7,
    kSpare2 = 8,
    kResonance = 9,
};

// The VST 2 module with its skins in a fresh folder, and the bundle as built.
class Modules {
public:
    Modules() : world(KESTRA_LV2_BUNDLE) {
        // The first instance records the skin choice in the settings store; later ones read
        // the bundle's skins.
        Lv2Instance::create(world, kUri, 48000.0, 256);
    }
    const PluginLibrary* vst2() const { return skinned.get(); }
    std::unique_ptr<Lv2Instance> lv2(double rate, int32_t maxBlock) const {
        auto instance = Lv2Instance::create(world, kUri, rate, maxBlock);
        if (instance)
            instance->activate();
        return instance;
    }

    rig::SkinnedModule skinned;
    Lv2World world;
};

// One block of a scene: MIDI at offsets, control changes at offsets (the VST 2 value and the LV2
// port value), tempo changes at offsets.
struct SceneBlock {
    std::vector<std::tuple<int32_t, uint8_t, uint8_t, uint8_t>> midi;
    std::vector<std::tuple<int32_t, int32_t, float, float>> changes;
    std::vector<std::pair<int32_t, float>> tempos;
};

constexpr float kSceneTempo = 126.0f;

inline std::vector<int32_t> cutsOf(const SceneBlock& block, int32_t frames, bool withTempo) {
    std::vector<int32_t> cuts = {0, frames};
    for (const auto& change : block.changes)
        cuts.push_back(std::get<0>(change));
    if (withTempo)
        for (const auto& [offset, tempo] : block.tempos)
            cuts.push_back(offset);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

inline std::vector<float> renderVst2(PluginHost& host, const std::vector<SceneBlock>& scene,
                                     int32_t frames, uint64_t seed) {
    rig::Random random(seed);
    rig::StereoBuffers buffers(frames);
    std::vector<float> output;
    host.setTempo(kSceneTempo);
    for (const SceneBlock& block : scene) {
        buffers.fillNoise(random);
        const std::vector<int32_t> cuts = cutsOf(block, frames, true);
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const int32_t from = cuts[c], to = cuts[c + 1];
            for (const auto& [offset, index, value, port] : block.changes)
                if (offset == from)
                    host.setParameter(index, value);
            for (const auto& [offset, tempo] : block.tempos)
                if (offset == from)
                    host.setTempo(tempo);
            std::vector<VstMidiEvent> events;
            for (const auto& [offset, status, d1, d2] : block.midi)
                if (offset >= from && offset < to)
                    events.push_back(PluginHost::midiEvent(offset - from, status, d1, d2));
            if (!events.empty())
                host.sendEvents(events);
            float* in[2] = {buffers.inputs[0] + from, buffers.inputs[1] + from};
            float* out[2] = {buffers.outputs[0] + from, buffers.outputs[1] + from};
            host.processReplacing(in, out, to - from);
        }
        for (int c = 0; c < 2; ++c)
            output.insert(output.end(), buffers.out[c].begin(), buffers.out[c].end());
    }
    return output;
}

// One run per block, cut only at control changes; the tempo is sent once at the start (the
// plug-in keeps it) and wherever the scene changes it, inside the run.
inline std::vector<float> renderLv2(Lv2Instance& plugin, const std::vector<SceneBlock>& scene,
                                    int32_t frames, uint64_t seed) {
    rig::Random random(seed);
    rig::StereoBuffers buffers(frames);
    std::vector<float> output;
    for (const SceneBlock& block : scene) {
        buffers.fillNoise(random);
        const std::vector<int32_t> cuts = cutsOf(block, frames, false);
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const int32_t from = cuts[c], to = cuts[c + 1];
            for (const auto& [offset, index, value, port] : block.changes)
                if (offset == from)
                    plugin.control(index) = port;
            if (output.empty() && c == 0)
                plugin.tempo(0, kSceneTempo);
            // MIDI and tempo events in time order; at one frame, the tempo first.
            for (int32_t frame = from; frame < to; ++frame) {
                for (const auto& [offset, tempo] : block.tempos)
                    if (offset == frame)
                        plugin.tempo(frame - from, tempo);
                for (const auto& [offset, status, d1, d2] : block.midi)
                    if (offset == frame)
                        plugin.midi(frame - from, status, d1, d2);
            }
            const float* in[2] = {buffers.inputs[0] + from, buffers.inputs[1] + from};
            float* out[2] = {buffers.outputs[0] + from, buffers.outputs[1] + from};
            plugin.run(in, out, uint32_t(to - from));
        }
        for (int c = 0; c < 2; ++c)
            output.insert(output.end(), buffers.out[c].begin(), buffers.out[c].end());
    }
    return output;
}

inline std::size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return i;
    return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
}

// How many output samples differ from the scene's dry input.
inline std::size_t wetSamples(const std::vector<float>& output, std::size_t blocks, int32_t frames,
                              uint64_t seed) {
    rig::Random random(seed);
    rig::StereoBuffers dry(frames);
    std::size_t wet = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        dry.fillNoise(random);
        for (int c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i)
                wet += output[(2 * b + std::size_t(c)) * std::size_t(frames) + std::size_t(i)] !=
                       dry.in[c][std::size_t(i)];
    }
    return wet;
}

} // namespace lv2rig

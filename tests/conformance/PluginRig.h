// SPDX-License-Identifier: MIT
// Test support for the host-conformance tests: the built plug-in copied beside the shipped skins
// in a fresh folder (headless editor, settings kept in the folder), stereo buffers, seeded noise
// and the sample checks the suites apply to every output.
#pragma once

#include "host/PluginHost.h"
#include "tests/editor/SkinFiles.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rig {

constexpr int32_t kParameters = 10;
constexpr int32_t kPrograms = 128;
constexpr int32_t kProgramChunkBytes = 3076;
constexpr int32_t kBankChunkBytes = 393728;
constexpr int32_t kCaptureSamples = 176400;

// Xorshift generator on 64 bits: the same seed gives the same sequence on every target.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed ? seed : 0x2545F4914F6CDD1Dull) {}

    uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Uniform in [0, bound).
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }
    // Uniform in [-1, 1).
    float noise() { return static_cast<float>(next() >> 40) / 8388608.0f - 1.0f; }
    float unit() { return static_cast<float>(next() >> 40) / 16777216.0f; }

private:
    uint64_t state;
};

// Two input and two output channels of one block, the outputs apart from the inputs.
class StereoBuffers {
public:
    explicit StereoBuffers(int32_t frames = 0) { resize(frames); }

    void resize(int32_t frames) {
        for (int c = 0; c < 2; ++c) {
            in[c].assign(static_cast<std::size_t>(frames), 0.0f);
            out[c].assign(static_cast<std::size_t>(frames), 0.0f);
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
    }
    int32_t frames() const { return static_cast<int32_t>(in[0].size()); }
    void fillNoise(Random& random, float level = 0.5f) {
        for (auto& channel : in)
            for (float& sample : channel)
                sample = level * random.noise();
    }

    std::vector<float> in[2];
    std::vector<float> out[2];
    float* inputs[2] = {};
    float* outputs[2] = {};
};

inline bool allFinite(std::span<const float> samples) {
    for (float s : samples)
        if (!std::isfinite(s))
            return false;
    return true;
}

inline bool anySubnormal(std::span<const float> samples) {
    for (float s : samples)
        if (std::fpclassify(s) == FP_SUBNORMAL)
            return true;
    return false;
}

// A MIDI message at a sample offset, sent as the only event of a list.
inline intptr_t sendMidi(PluginHost& host, int32_t offset, uint8_t status, uint8_t data1,
                         uint8_t data2) {
    const VstMidiEvent event = PluginHost::midiEvent(offset, status, data1, data2);
    return host.sendEvents(std::span<const VstMidiEvent>(&event, 1));
}

// The built module in a fresh folder beside a copy of the shipped skins, with the settings
// store inside the folder and the headless window backend, so the editor opens anywhere. The
// first instance records the skin choice, after which every instance finds the skins beside the
// module.
class SkinnedModule {
public:
    SkinnedModule() {
        namespace fs = std::filesystem;
        const fs::path base = folder.path();
        modulePath = base / fs::path(KESTRA_PLUGIN_PATH).filename();
        fs::copy_file(KESTRA_PLUGIN_PATH, modulePath);
        fs::copy(KESTRA_SKINS_DIR, base / "KestraSkins", fs::copy_options::recursive);
        fixtures::setEnvironment("XDG_CONFIG_HOME", (base / "config").string());
        fixtures::setEnvironment("KESTRA_GUI", "headless");
        library = PluginLibrary::load(modulePath.string(), &loadError);
        if (library) {
            PluginHost first(*library);
            if (first.open())
                first.close();
        }
    }

    const PluginLibrary* get() const { return library.get(); }
    const std::string& error() const { return loadError; }

private:
    fixtures::TempFolder folder;
    std::filesystem::path modulePath;
    std::string loadError;
    std::unique_ptr<PluginLibrary> library;
};

// A host with the instance opened, resumed and announced like a real host starts one.
inline std::unique_ptr<PluginHost>
startedHost(const PluginLibrary& library, float sampleRate = 44100.0f, int32_t blockSize = 512) {
    auto host = std::make_unique<PluginHost>(library);
    if (!host->open())
        return nullptr;
    host->sampleRateAnswer = static_cast<intptr_t>(sampleRate);
    host->blockSizeAnswer = blockSize;
    host->dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    host->dispatch(effSetBlockSize, 0, blockSize);
    host->dispatch(effMainsChanged, 0, 1);
    return host;
}

} // namespace rig

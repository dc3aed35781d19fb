// SPDX-License-Identifier: MIT
// Test support for the VST 3 suites: the built bundle loaded through the harness, the VST 2
// module beside it for comparisons, stereo blocks and the helpers every suite uses.
#pragma once

#include "host/PluginHost.h"
#include "host/Vst3Host.h"
#include "tests/conformance/PluginRig.h"

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vst3rig {

using namespace vst3host;

constexpr ParamID kProgramParameter = 10;
constexpr ParamID kResetParameter = 11;
constexpr std::size_t kStateHeader = 12;
constexpr std::size_t kStateSize = kStateHeader + rig::kBankChunkBytes;
// Where parameter i of program p sits in a bank.
constexpr std::size_t valueOffset(int program, int index) {
    return static_cast<std::size_t>(program) * rig::kProgramChunkBytes + 2076 +
           4 * static_cast<std::size_t>(index);
}

inline float floatAt(std::span<const uint8_t> bytes, std::size_t offset) {
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Both modules: the VST 2 one in a fresh folder with the shipped skins (its first instance
// records the skin choice in the settings store both share), the VST 3 bundle as built.
class Modules {
public:
    Modules() {
        std::string error;
        vst3 = Vst3Module::load(KESTRA_VST3_BUNDLE, &error);
        loadError = error;
        if (vst3) {
            // The first instance records the skin choice; later ones read the bundle's skins.
            auto first = Vst3Plugin::create(*vst3, &error);
        }
    }
    const PluginLibrary* vst2() const { return skinned.get(); }
    const Vst3Module* module() const { return vst3.get(); }
    const std::string& error() const { return loadError; }

private:
    rig::SkinnedModule skinned;
    std::unique_ptr<Vst3Module> vst3;
    std::string loadError;
};

// One block of the given buffers through a VST 3 plug-in.
inline tresult processBlock(Vst3Plugin& plugin, rig::StereoBuffers& buffers,
                            EventList* events = nullptr, ParamChanges* changes = nullptr,
                            double tempo = 120.0) {
    const auto n = static_cast<std::size_t>(buffers.frames());
    return plugin.process({{buffers.in[0].data(), n},
                           {buffers.in[1].data(), n},
                           {buffers.out[0].data(), n},
                           {buffers.out[1].data(), n},
                           events,
                           changes,
                           tempo});
}

} // namespace vst3rig

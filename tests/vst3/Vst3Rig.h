// SPDX-License-Identifier: MIT
// Test support for the VST 3 suites: the built bundle loaded through the harness, the VST 2
// module beside it for comparisons, stereo blocks and the helpers every suite uses.
#pragma once

#include "host/PluginHost.h"
#include "host/Vst3Host.h"
#include "tests/conformance/PluginRig.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vst3rig {

using namespace vst3host;

constexpr ParamID kProgramParameter = 10;
constexpr ParamID kResetParameter = 11;
constexpr int32_t kLastProgram = 127;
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

inline uint32_t wordAt(std::span<const uint8_t> bytes, std::size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
           uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}

inline void putWordAt(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + std::size_t(i)] = uint8_t(value >> (8 * i));
}

// The component state as Kestra writes it, read here from its published layout: "KSTS",
// layout 2, the current program, the number of entries, then for each program that differs
// from the fresh one (all values 0) its number, its form (0: the 24-byte name and the ten
// values; 1: the whole 3076-byte program record) and those bytes.
constexpr std::size_t kStateHeader = 16;
constexpr std::size_t kEntryHeader = 8;
constexpr std::size_t kCompactEntry = 24 + 4 * 10;

struct SavedState {
    uint32_t program = 0;
    std::map<int, std::array<float, 10>> values; // the programs that have an entry
    std::vector<std::size_t> entryOffsets;       // where each entry starts
    float value(int program, int index) const {
        const auto found = values.find(program);
        return found == values.end() ? 0.0f : found->second[std::size_t(index)];
    }
};

inline std::optional<SavedState> readState(std::span<const uint8_t> bytes) {
    if (bytes.size() < kStateHeader || std::memcmp(bytes.data(), "KSTS", 4) != 0 ||
        wordAt(bytes, 4) != 2)
        return std::nullopt;
    SavedState state;
    state.program = wordAt(bytes, 8);
    const uint32_t entries = wordAt(bytes, 12);
    std::size_t at = kStateHeader;
    for (uint32_t e = 0; e < entries; ++e) {
        if (bytes.size() - at < kEntryHeader)
            return std::nullopt;
        const uint32_t program = wordAt(bytes, at);
        const uint32_t form = wordAt(bytes, at + 4);
        const std::size_t size = form == 0 ? kCompactEntry : std::size_t(rig::kProgramChunkBytes);
        const std::size_t values = form == 0 ? 24 : 2076;
        if (form > 1 || bytes.size() - at - kEntryHeader < size)
            return std::nullopt;
        state.entryOffsets.push_back(at);
        std::array<float, 10>& record = state.values[int(program)];
        for (int i = 0; i < 10; ++i)
            record[std::size_t(i)] =
                floatAt(bytes, at + kEntryHeader + values + 4 * std::size_t(i));
        at += kEntryHeader + size;
    }
    if (at != bytes.size())
        return std::nullopt;
    return state;
}

// The state 1.0.0 saved: "KSTA", version 1, the bank's size, then the VST 2 bank chunk.
inline std::vector<uint8_t> legacyState(std::span<const uint8_t> bank) {
    std::vector<uint8_t> state(12 + bank.size());
    std::memcpy(state.data(), "KSTA", 4);
    putWordAt(state, 4, 1);
    putWordAt(state, 8, uint32_t(bank.size()));
    if (!bank.empty())
        std::memcpy(state.data() + 12, bank.data(), bank.size());
    return state;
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

// One block of the given buffers through a VST 3 plug-in; what the plug-in reports of its own
// parameter changes goes to reported.
inline tresult processBlock(Vst3Plugin& plugin, rig::StereoBuffers& buffers,
                            EventList* events = nullptr, ParamChanges* changes = nullptr,
                            double tempo = 120.0, ParamChanges* reported = nullptr,
                            InputBus input = InputBus::Buffers) {
    const auto n = static_cast<std::size_t>(buffers.frames());
    return plugin.process({{buffers.in[0].data(), n},
                           {buffers.in[1].data(), n},
                           {buffers.out[0].data(), n},
                           {buffers.out[1].data(), n},
                           events,
                           changes,
                           tempo,
                           reported,
                           input});
}

} // namespace vst3rig

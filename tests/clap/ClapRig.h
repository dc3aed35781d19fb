// SPDX-License-Identifier: MIT
// Test support for the CLAP tests: the built Kestra.clap loaded through clap_entry by the
// project's CLAP host, one instance of Kestra, and a stream that feeds it a known signal block
// by block and keeps what comes out.
#pragma once

#include "host/ClapHost.h"
#include "plugin/StateCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace clapRig {

constexpr const char* kPluginId = "com.qnfs.kestra";
constexpr uint32_t kParameters = 10;
constexpr uint32_t kBankBytes = 393728;
constexpr uint32_t kProgramBytes = 3076;
constexpr uint32_t kValuesOffset = 2076; // of the parameter values in a program record

// Parameter ids.
constexpr clap::Id kMode = 0, kPosition = 3, kCutoff = 4, kRepeat = 5, kReverse = 6, kFilter = 7;

// A signal without repeats over the capture length, different on each channel.
inline float inputAt(int64_t t, int channel) {
    const float value = static_cast<float>((t * 7919) % 10007) / 10007.0f - 0.5f;
    return channel == 0 ? value : -0.5f * value;
}

inline std::unique_ptr<ClapInstance> createInstance(const ClapModule& module, ClapHost& host) {
    std::string error;
    auto instance = ClapInstance::create(module, host, kPluginId, &error);
    EXPECT_TRUE(instance) << error;
    return instance;
}

// Loads the module and makes one instance first: in a fresh settings store the first instance
// stores the skin choice, and from then on instances read the skins and the layout beside the
// module, whatever the built-in fallback folder holds.
inline std::unique_ptr<ClapModule> loadModule() {
    std::string error;
    auto module = ClapModule::load(KESTRA_CLAP_PATH, &error);
    EXPECT_TRUE(module) << error;
    if (module) {
        ClapHost host;
        createInstance(*module, host);
    }
    return module;
}

// Feeds blocks of the test signal through an active, processing instance and keeps all output.
class Stream {
public:
    explicit Stream(ClapInstance& instance) : instance(instance) {}

    int32_t block(uint32_t frames, const ClapEventList& events = {},
                  const clap::TransportEvent* transport = nullptr, bool inPlace = false) {
        std::vector<float> inL(frames), inR(frames), outL(frames, 9.0f), outR(frames, 9.0f);
        for (uint32_t i = 0; i < frames; ++i) {
            inL[i] = inputAt(time + i, 0);
            inR[i] = inputAt(time + i, 1);
        }
        float* inputs[2] = {inL.data(), inR.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        const int32_t status =
            instance.process(inputs, inPlace ? inputs : outputs, frames, events, transport);
        const std::vector<float>& left = inPlace ? inL : outL;
        const std::vector<float>& right = inPlace ? inR : outR;
        outputLeft.insert(outputLeft.end(), left.begin(), left.end());
        outputRight.insert(outputRight.end(), right.begin(), right.end());
        time += frames;
        return status;
    }

    // Whether output sample t is the dry input on both channels.
    bool dryAt(int64_t t) const {
        const auto i = static_cast<std::size_t>(t);
        return outputLeft[i] == inputAt(t, 0) && outputRight[i] == inputAt(t, 1);
    }

    ClapInstance& instance;
    int64_t time = 0;
    std::vector<float> outputLeft;
    std::vector<float> outputRight;
};

// The VST 2 bank a state holds and its current program (-1: the state names none), read with the
// plug-in layer's codec; an empty bank for a state it refuses.
struct StateContents {
    std::vector<uint8_t> bank;
    int32_t program = -1;
};

inline StateContents contentsOf(const std::vector<uint8_t>& state) {
    StateContents contents;
    contents.bank.resize(kBankBytes);
    if (!StateCodec::decode(std::as_bytes(std::span(state)),
                            reinterpret_cast<std::byte*>(contents.bank.data()), &contents.program))
        contents.bank.clear();
    return contents;
}

// The compact state of a bank with this current program.
inline std::vector<uint8_t> stateOf(const std::vector<uint8_t>& bank, int32_t program) {
    const std::vector<std::byte> state =
        StateCodec::encode(reinterpret_cast<const std::byte*>(bank.data()), program);
    const auto* bytes = reinterpret_cast<const uint8_t*>(state.data());
    return {bytes, bytes + state.size()};
}

inline float bankValue(const std::vector<uint8_t>& bank, int program, clap::Id id) {
    float v;
    std::memcpy(&v, bank.data() + program * kProgramBytes + kValuesOffset + 4 * id, sizeof v);
    return v;
}

inline void setBankValue(std::vector<uint8_t>& bank, int program, clap::Id id, float v) {
    std::memcpy(bank.data() + program * kProgramBytes + kValuesOffset + 4 * id, &v, sizeof v);
}

// A host, the module and one initialised instance.
class ClapFixture : public ::testing::Test {
protected:
    void SetUp() override {
        module = loadModule();
        ASSERT_TRUE(module);
        instance = createInstance(*module, host);
        ASSERT_TRUE(instance);
    }

    void TearDown() override {
        instance.reset();
        module.reset();
    }

    void startAt(double rate = 44100.0, uint32_t maxFrames = 4096) {
        ASSERT_TRUE(instance->activate(rate, 1, maxFrames));
        ASSERT_TRUE(instance->startProcessing());
    }

    double value(clap::Id id) const {
        double v = -1.0;
        EXPECT_TRUE(instance->paramValue(id, &v));
        return v;
    }

    // Sets parameters the way a host does outside processing: through flush.
    void setThroughFlush(std::initializer_list<std::pair<clap::Id, double>> values) {
        ClapEventList events;
        for (const auto& [id, v] : values)
            events.param(0, id, v);
        instance->flush(events);
    }

    std::vector<uint8_t> state() const {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(instance->saveState(&bytes));
        return bytes;
    }

    ClapHost host;
    std::unique_ptr<ClapModule> module;
    std::unique_ptr<ClapInstance> instance;
};

} // namespace clapRig

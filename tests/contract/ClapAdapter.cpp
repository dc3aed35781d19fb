// SPDX-License-Identifier: MIT
// The contract's operations through the CLAP harness (host/ClapHost.h) on the built Kestra.clap:
// params (value, value_to_text, text_to_value, flush), state streams, process with the CLAP
// note, MIDI and parameter events, tail, and the gui with the host's timers.
#include "tests/contract/FormatAdapter.h"

#include "host/ClapHost.h"

#include <gtest/gtest.h>

namespace contract {
namespace {

constexpr const char* kPluginId = "com.qnfs.kestra";
#ifdef _WIN32
constexpr const char* kNativeApi = clap::kWindowApiWin32;
#else
constexpr const char* kNativeApi = clap::kWindowApiX11;
#endif

class ClapGui final : public Editor {
public:
    ClapGui(ClapInstance& instance, ClapHost& host) : instance(instance), host(host) {}
    ~ClapGui() override { instance.gui->destroy(instance.plugin()); }
    void idle() override { host.fireTimers(instance.plugin()); }

private:
    ClapInstance& instance;
    ClapHost& host;
};

class ClapInstanceUnderTest final : public Instance {
public:
    explicit ClapInstanceUnderTest(const ClapModule& module) {
        std::string error;
        instance = ClapInstance::create(module, host, kPluginId, &error);
        EXPECT_TRUE(instance) << error;
    }
    ~ClapInstanceUnderTest() override {
        if (instance && instance->processing())
            instance->stopProcessing();
        if (instance && instance->active())
            instance->deactivate();
    }
    bool usable() const { return instance != nullptr; }

    double value(int32_t index) override {
        double value = -1.0;
        EXPECT_TRUE(instance->paramValue(static_cast<clap::Id>(index), &value)) << index;
        return value;
    }
    void setValue(int32_t index, double hostValue) override {
        ClapEventList events;
        events.param(0, static_cast<clap::Id>(index), hostValue);
        instance->flush(events);
    }
    std::string text(int32_t index, double hostValue) override {
        return instance->paramText(static_cast<clap::Id>(index), hostValue);
    }
    std::optional<double> read(int32_t index, const std::string& text) override {
        double value = 0.0;
        if (!instance->params->textToValue(instance->plugin(), static_cast<clap::Id>(index),
                                           text.c_str(), &value))
            return std::nullopt;
        return value;
    }
    int32_t stepCount(int32_t index) override {
        const clap::ParamInfo info = infoOf(index);
        if (!(info.flags & clap::kParamIsStepped))
            return 0;
        return static_cast<int32_t>(info.maxValue - info.minValue);
    }
    ParameterFlags flags(int32_t index) override {
        const uint32_t flags = infoOf(index).flags;
        return {(flags & clap::kParamIsAutomatable) != 0, (flags & clap::kParamIsHidden) != 0,
                (flags & clap::kParamIsReadonly) != 0};
    }

    void selectProgram(int32_t) override {
        ADD_FAILURE() << "CLAP has no program list; the case should have been skipped";
    }
    int32_t program() override {
        ADD_FAILURE() << "CLAP has no program list; the case should have been skipped";
        return -1;
    }
    std::vector<uint8_t> state() override {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(instance->saveState(&bytes));
        return bytes;
    }
    bool load(std::span<const uint8_t> state) override { return instance->loadState(state); }

    void start(int32_t maxFrames) override {
        ASSERT_TRUE(instance->activate(44100.0, 1, static_cast<uint32_t>(maxFrames)));
        ASSERT_TRUE(instance->startProcessing());
    }
    void process(const float* const* inputs, float* const* outputs, int32_t frames,
                 std::span<const Event> events, Input input) override {
        ClapEventList list;
        for (const Event& event : events)
            add(list, event);
        float* in[2] = {inputs ? const_cast<float*>(inputs[0]) : nullptr,
                        inputs ? const_cast<float*>(inputs[1]) : nullptr};
        float* out[2] = {outputs[0], outputs[1]};
        // A port without a buffer list is one with no channels.
        const bool hasList = input == Input::Connected || input == Input::NullChannels;
        const clap::AudioBuffer inputBuffer{hasList ? in : nullptr, nullptr, hasList ? 2u : 0u, 0,
                                            0};
        clap::AudioBuffer outputBuffer{out, nullptr, 2, 0, 0};
        const clap::TransportEvent transport = ClapInstance::transportAt(120.0);
        const clap::Process block{-1,
                                  static_cast<uint32_t>(frames),
                                  &transport,
                                  input == Input::NoBus ? nullptr : &inputBuffer,
                                  &outputBuffer,
                                  input == Input::NoBus ? 0u : 1u,
                                  1,
                                  list.list(),
                                  instance->output().list()};
        ClapHost::AudioScope scope;
        EXPECT_EQ(instance->plugin()->process(instance->plugin(), &block), clap::kProcessContinue);
        instance->output().clear();
    }
    uint32_t tail() override { return instance->tail->get(instance->plugin()); }
    int tailNotices() override { return host.tailChanges.load(); }
    int valueNotices() override { return host.rescans.load(); }
    // CLAP's notices (rescan, tail changed) are the plug-in's own calls, never answers to a host's.
    int noticesInsideHostCalls() override { return 0; }

    std::unique_ptr<Editor> openEditor() override {
        const clap::Plugin* plugin = instance->plugin();
        clap::Window window{};
        window.api = kNativeApi;
        window.pointer = reinterpret_cast<void*>(uintptr_t(0x1234)); // headless: any parent
        if (!instance->gui || !instance->gui->create(plugin, kNativeApi, false))
            return nullptr;
        auto gui = std::make_unique<ClapGui>(*instance, host);
        if (!instance->gui->setParent(plugin, &window) || !instance->gui->show(plugin))
            return nullptr;
        return gui;
    }
    std::unique_ptr<Editor> openSecondEditor() override {
        ADD_FAILURE() << "CLAP has one gui per instance; the case should have been skipped";
        return nullptr;
    }

private:
    clap::ParamInfo infoOf(int32_t index) const {
        clap::ParamInfo info{};
        EXPECT_TRUE(instance->paramInfo(static_cast<uint32_t>(index), &info)) << index;
        return info;
    }

    static void add(ClapEventList& list, const Event& event) {
        const auto time = static_cast<uint32_t>(event.frame);
        const auto key = static_cast<int16_t>(event.number);
        const auto channel = static_cast<int16_t>(event.channel);
        switch (event.kind) {
        case Event::Kind::NoteOn:
            list.note(time, clap::kEventNoteOn, key, 0.8, channel);
            break;
        case Event::Kind::NoteOff:
        case Event::Kind::AnyNoteOff:
            list.note(time, clap::kEventNoteOff, key, 0.0, channel);
            break;
        case Event::Kind::Parameter:
            list.param(time, static_cast<clap::Id>(event.number), event.value);
            break;
        case Event::Kind::Controller:
            list.midi(time, static_cast<uint8_t>(0xB0 | (event.channel & 0x0F)),
                      static_cast<uint8_t>(event.number), static_cast<uint8_t>(event.value));
            break;
        case Event::Kind::Program:
            ADD_FAILURE() << "CLAP has no program list; the case should have been skipped";
            break;
        }
    }

    ClapHost host;
    std::unique_ptr<ClapInstance> instance;
};

class ClapFormat final : public Format {
public:
    ClapFormat() {
        std::string error;
        module = ClapModule::load(KESTRA_CLAP_PATH, &error);
        EXPECT_TRUE(module) << error;
    }
    const char* name() const override { return "CLAP"; }
    ValueSpace valueSpace() const override { return ValueSpace::Plain; }
    std::size_t textCapacity() const override { return 256; }
    std::string lacks(Ability ability) const override {
        switch (ability) {
        case Ability::Programs:
        case Ability::StateWithProgram:
            return "CLAP has no program list (Kestra offers no preset extension): a host cannot "
                   "select a program";
        case Ability::ProgramNotice:
            return "without a program list there is no program change to announce";
        case Ability::SecondEditor:
            return "a CLAP instance has one gui (create while created is a host error)";
        default:
            return {};
        }
    }
    std::unique_ptr<Instance> create() override {
        if (!module)
            return nullptr;
        auto instance = std::make_unique<ClapInstanceUnderTest>(*module);
        if (!instance->usable())
            return nullptr;
        return instance;
    }

private:
    std::unique_ptr<ClapModule> module;
};

} // namespace

std::unique_ptr<Format> clapFormat() {
    return std::make_unique<ClapFormat>();
}

} // namespace contract

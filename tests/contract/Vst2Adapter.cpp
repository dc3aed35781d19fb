// SPDX-License-Identifier: MIT
// The contract's operations through the VST 2 harness (host/PluginHost.h) on the built Kestra
// module: the dispatcher, setParameter / getParameter, the bank chunk, effProcessEvents before
// processReplacing, effEditOpen / effEditIdle / effEditClose.
#include "tests/contract/FormatAdapter.h"

#include "host/PluginHost.h"

#include <gtest/gtest.h>

namespace contract {
namespace {

// An operation VST 2 lacks (Vst2Format::lacks says why): reaching it is the suite's fault.
void unexpressed(const char* what) {
    ADD_FAILURE() << "VST 2 has no " << what << "; the case should have been skipped";
}

class Vst2Editor final : public Editor {
public:
    explicit Vst2Editor(PluginHost& host) : host(host) {}
    ~Vst2Editor() override { host.dispatch(effEditClose); }
    void idle() override { host.dispatch(effEditIdle); }

private:
    PluginHost& host;
};

class Vst2Instance final : public Instance {
public:
    explicit Vst2Instance(const PluginLibrary& library) : host(library) {
        EXPECT_NE(host.open(), nullptr) << "the VST 2 entry made no effect";
        host.setTempo(120.0);
    }
    bool usable() const { return host.effect() != nullptr; }

    double value(int32_t index) override { return host.getParameter(index); }
    void setValue(int32_t index, double hostValue) override {
        host.setParameter(index, static_cast<float>(hostValue));
    }
    // VST 2 shows the current value only: the value is set, read and put back.
    std::string text(int32_t index, double hostValue) override {
        const float before = host.getParameter(index);
        host.setParameter(index, static_cast<float>(hostValue));
        std::string shown = host.text(effGetParamDisplay, index, kVstMaxParamStrLen);
        host.setParameter(index, before);
        return shown;
    }
    std::optional<double> read(int32_t, const std::string&) override {
        unexpressed("text-to-value");
        return std::nullopt;
    }
    int32_t stepCount(int32_t) override {
        unexpressed("step count");
        return 0;
    }
    ParameterFlags flags(int32_t) override {
        unexpressed("parameter flags");
        return {};
    }

    void selectProgram(int32_t program) override { host.dispatch(effSetProgram, 0, program); }
    int32_t program() override { return static_cast<int32_t>(host.dispatch(effGetProgram)); }
    std::vector<uint8_t> state() override { return host.getChunk(false); }
    bool load(std::span<const uint8_t> state) override { return host.setChunk(state, false); }

    void start(int32_t maxFrames) override {
        host.blockSizeAnswer = maxFrames;
        host.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        host.dispatch(effSetBlockSize, 0, maxFrames);
        host.dispatch(effMainsChanged, 0, 1);
    }
    void process(const float* const* inputs, float* const* outputs, int32_t frames,
                 std::span<const Event> events, Input) override {
        std::vector<VstMidiEvent> midi;
        for (const Event& event : events) {
            const auto frame = event.frame;
            const auto number = static_cast<uint8_t>(event.number);
            const auto channel = static_cast<uint8_t>(event.channel & 0x0F);
            switch (event.kind) {
            case Event::Kind::NoteOn:
                midi.push_back(PluginHost::midiEvent(frame, 0x90 | channel, number, 100));
                break;
            case Event::Kind::NoteOff:
                midi.push_back(PluginHost::midiEvent(frame, 0x80 | channel, number, 0));
                break;
            case Event::Kind::Controller:
                midi.push_back(PluginHost::midiEvent(frame, 0xB0 | channel, number,
                                                     static_cast<uint8_t>(event.value)));
                break;
            default:
                unexpressed("such event");
            }
        }
        if (!midi.empty()) {
            EXPECT_EQ(host.sendEvents(midi), 1);
        }
        float* in[2] = {const_cast<float*>(inputs[0]), const_cast<float*>(inputs[1])};
        float* out[2] = {outputs[0], outputs[1]};
        host.processReplacing(in, out, frames);
    }
    uint32_t tail() override {
        unexpressed("endless tail");
        return 0;
    }
    int tailNotices() override {
        unexpressed("tail notice");
        return 0;
    }
    int valueNotices() override {
        unexpressed("program notice");
        return 0;
    }
    int noticesInsideHostCalls() override {
        unexpressed("program notice");
        return 0;
    }

    std::unique_ptr<Editor> openEditor() override {
        if (host.dispatch(effEditOpen) != 1)
            return nullptr;
        return std::make_unique<Vst2Editor>(host);
    }
    std::unique_ptr<Editor> openSecondEditor() override {
        unexpressed("second editor");
        return nullptr;
    }

private:
    PluginHost host;
};

class Vst2Format final : public Format {
public:
    Vst2Format() {
        std::string error;
        library = PluginLibrary::load(KESTRA_PLUGIN_PATH, &error);
        EXPECT_TRUE(library) << error;
    }
    const char* name() const override { return "VST 2"; }
    ValueSpace valueSpace() const override { return ValueSpace::Internal; }
    std::size_t textCapacity() const override { return kVstMaxParamStrLen; }
    std::string lacks(Ability ability) const override {
        switch (ability) {
        case Ability::TextToValue:
            return "VST 2 hosts read no typed text through the plug-in (Kestra answers no "
                   "effString2Parameter)";
        case Ability::StepsAndFlags:
            return "VST 2 has no step counts nor automatable / hidden / read-only flags; "
                   "only the switch property";
        case Ability::SwitchBetween:
            return "a VST 2 host value is the engine's own value: 0.7 is no switch position, "
                   "it changes nothing and shows as its number";
        case Ability::ParameterPoints:
            return "VST 2 has no parameter changes inside a block";
        case Ability::StateWithProgram:
            return "the VST 2 bank chunk holds no current program (hosts store it themselves)";
        case Ability::WildcardNoteOff:
            return "MIDI has no note-off for any key";
        case Ability::ProgramNotice:
            return "a VST 2 host chooses the program itself with effSetProgram and needs no "
                   "notice";
        case Ability::Tail:
            return "effGetTailSize has no answer for an endless tail (0 means unknown, 1 none)";
        case Ability::MissingInput:
            return "VST 2 has no buses to switch off: a host always hands its channels";
        case Ability::SecondEditor:
            return "a VST 2 effect has one editor (effEditOpen while open is a host error)";
        case Ability::Programs:
        case Ability::ValueText:
        case Ability::Editor:
            return {};
        }
        return {};
    }
    std::unique_ptr<Instance> create() override {
        if (!library)
            return nullptr;
        auto instance = std::make_unique<Vst2Instance>(*library);
        if (!instance->usable())
            return nullptr;
        return instance;
    }

private:
    std::unique_ptr<PluginLibrary> library;
};

} // namespace

std::unique_ptr<Format> vst2Format() {
    return std::make_unique<Vst2Format>();
}

} // namespace contract

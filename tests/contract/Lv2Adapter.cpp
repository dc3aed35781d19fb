// SPDX-License-Identifier: MIT
// The contract's operations through the LV2 harness (host/Lv2Host.h) on the built Kestra.lv2, in
// LV2's own terms: the host owns the control ports and writes plain values into them (the plug-in
// reads them at each run); a change inside a block is a cut of the run at its frame, since LV2
// controls are block-rate; notes and controllers are MIDI atoms in the event port at their frames,
// with a time:Position of 120 beats per minute at the start of every run; state is the one chunk
// property of the state interface. A menu's text is the label of its scale point, as a host reads
// it from the plug-in's data.
//
// The value a host reads back is what the plug-in holds after it has read the ports: an empty run
// hands the ports on, and its saved state, read by Kestra.clap (the plug-in layer's one state),
// answers the plain value. A host restoring a state sets its ports to the state's values, as a
// lilv state carries them beside the chunk.
#include "tests/contract/FormatAdapter.h"

#include "host/ClapHost.h"
#include "host/Lv2Host.h"
#include "plugin/Descriptor.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <algorithm>
#include <cmath>

namespace contract {
namespace {

constexpr const char* kUri = kPluginDescriptor.lv2Uri;
constexpr char kStateKey[] = "https://qnfs.com/plugins/kestra#state";
constexpr char kClapId[] = "com.qnfs.kestra";
constexpr int32_t kAnnouncedBlock = 512;
constexpr double kRate = 44100.0;
constexpr double kTempo = 120.0;

// The shared pieces: the bundle in a lilv world, and Kestra.clap to read states back.
struct Lv2Modules {
    Lv2Modules() : world(KESTRA_LV2_BUNDLE) {
        std::string error;
        clap = ClapModule::load(KESTRA_CLAP_PATH, &error);
        EXPECT_TRUE(clap) << error;
    }
    Lv2World world;
    std::unique_ptr<ClapModule> clap;
};

class Lv2InstanceUnderTest final : public Instance {
public:
    explicit Lv2InstanceUnderTest(const Lv2Modules& modules)
        : modules(modules),
          plugin(Lv2Instance::create(modules.world, kUri, kRate, kAnnouncedBlock)) {
        EXPECT_TRUE(plugin) << "no LV2 instance of " << kUri;
        // A host activates an instance before it runs it; start() activates it afresh.
        if (plugin)
            plugin->activate();
    }
    ~Lv2InstanceUnderTest() override {
        if (plugin)
            plugin->deactivate();
    }
    bool usable() const { return plugin != nullptr; }

    double value(int32_t index) override {
        const std::optional<std::vector<double>> values = heldValues();
        return values ? (*values)[std::size_t(index)] : -1.0;
    }
    void setValue(int32_t index, double hostValue) override {
        plugin->control(index) = float(hostValue);
    }
    // LV2 gives text only for an enumeration's entries: the label of the scale point at the value.
    std::string text(int32_t index, double hostValue) override {
        const LilvPlugin* found = modules.world.plugin(kUri);
        const LilvPort* port =
            found
                ? lilv_plugin_get_port_by_index(found, Lv2Instance::kFirstControl + uint32_t(index))
                : nullptr;
        if (!port)
            return {};
        std::string label;
        LilvScalePoints* points = lilv_port_get_scale_points(found, port);
        LILV_FOREACH(scale_points, i, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            if (double(lilv_node_as_float(lilv_scale_point_get_value(point))) == hostValue)
                label = lilv_node_as_string(lilv_scale_point_get_label(point));
        }
        lilv_scale_points_free(points);
        EXPECT_FALSE(label.empty())
            << "no scale point of parameter " << index << " at " << hostValue;
        return label;
    }
    std::optional<double> read(int32_t, const std::string&) override {
        ADD_FAILURE() << "LV2 reads no typed text; the case should have been skipped";
        return std::nullopt;
    }
    int32_t stepCount(int32_t) override {
        ADD_FAILURE() << "LV2 has no step counts or flags here; the case should have been skipped";
        return -1;
    }
    ParameterFlags flags(int32_t) override {
        ADD_FAILURE() << "LV2 has no step counts or flags here; the case should have been skipped";
        return {};
    }

    void selectProgram(int32_t) override {
        ADD_FAILURE() << "LV2 has no program list; the case should have been skipped";
    }
    int32_t program() override {
        ADD_FAILURE() << "LV2 has no program list; the case should have been skipped";
        return -1;
    }
    std::vector<uint8_t> state() override {
        handOnPorts();
        return chunk();
    }
    bool load(std::span<const uint8_t> state) override {
        const auto* bytes = reinterpret_cast<const std::byte*>(state.data());
        const lv2::StateStatus status = plugin->restore({{plugin->urids().map(kStateKey),
                                                          plugin->urids().map(lv2::uri::kAtomChunk),
                                                          lv2::kStateIsPod | lv2::kStateIsPortable,
                                                          {bytes, bytes + state.size()}}});
        if (status != lv2::StateStatus::Success)
            return false;
        // The ports are the host's and win at the next run: it sets them to the state's values.
        const std::optional<std::vector<double>> values = valuesOf(chunk());
        if (!values)
            return false;
        for (int32_t index = 0; index < kParameterCount; ++index)
            plugin->control(index) = float((*values)[std::size_t(index)]);
        return true;
    }

    void start(int32_t maxFrames) override {
        ASSERT_LE(maxFrames, kAnnouncedBlock) << "the instance was made for 512-frame blocks";
        plugin->deactivate();
        plugin->activate();
    }
    // The run is cut at each parameter point: the ports set there hold from that frame on.
    void process(const float* const* inputs, float* const* outputs, int32_t frames,
                 std::span<const Event> events, Input input) override {
        if (input != Input::Connected) {
            ADD_FAILURE() << "LV2 connects every port; the case should have been skipped";
            return;
        }
        std::vector<int32_t> cuts = {0, frames};
        for (const Event& event : events)
            if (event.kind == Event::Kind::Parameter)
                cuts.push_back(std::clamp(event.frame, 0, frames));
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const int32_t from = cuts[c], to = cuts[c + 1];
            plugin->tempo(0, float(kTempo));
            for (const Event& event : events) {
                if (event.kind == Event::Kind::Parameter && event.frame == from)
                    plugin->control(event.number) = float(event.value);
                else if (event.kind != Event::Kind::Parameter && event.frame >= from &&
                         event.frame < to)
                    addMidi(event, event.frame - from);
            }
            const float* in[2] = {inputs[0] + from, inputs[1] + from};
            float* out[2] = {outputs[0] + from, outputs[1] + from};
            plugin->run(in, out, uint32_t(to - from));
        }
    }
    uint32_t tail() override {
        ADD_FAILURE() << "LV2 has no tail query; the case should have been skipped";
        return 0;
    }
    int tailNotices() override {
        ADD_FAILURE() << "LV2 has no tail notice; the case should have been skipped";
        return 0;
    }
    int valueNotices() override {
        ADD_FAILURE() << "LV2 has no value notice; the case should have been skipped";
        return 0;
    }
    int noticesInsideHostCalls() override {
        ADD_FAILURE() << "LV2 has no value notice; the case should have been skipped";
        return 0;
    }

    std::unique_ptr<Editor> openEditor() override {
        ADD_FAILURE() << "the LV2 harness opens no UI; the case should have been skipped";
        return nullptr;
    }
    std::unique_ptr<Editor> openSecondEditor() override { return openEditor(); }

private:
    void addMidi(const Event& event, int32_t frame) {
        const auto channel = uint8_t(event.channel & 0x0F);
        switch (event.kind) {
        case Event::Kind::NoteOn:
            plugin->midi(frame, uint8_t(0x90 | channel), uint8_t(event.number), 100);
            break;
        case Event::Kind::NoteOff:
            plugin->midi(frame, uint8_t(0x80 | channel), uint8_t(event.number), 0);
            break;
        case Event::Kind::Controller:
            plugin->midi(frame, uint8_t(0xB0 | channel), uint8_t(event.number),
                         uint8_t(event.value));
            break;
        case Event::Kind::AnyNoteOff:
        case Event::Kind::Program:
        case Event::Kind::Parameter:
            ADD_FAILURE() << "LV2 cannot carry event kind " << int(event.kind)
                          << "; the case should have been skipped";
            break;
        }
    }

    // A run of 0 samples (LV2's special case, which updates what holds for an instant): the
    // plug-in reads the ports as it does at every run.
    void handOnPorts() {
        float silence[2] = {};
        const float* in[2] = {&silence[0], &silence[1]};
        float* out[2] = {&silence[0], &silence[1]};
        plugin->run(in, out, 0);
    }
    std::vector<uint8_t> chunk() {
        std::vector<Lv2Instance::Property> properties;
        EXPECT_EQ(plugin->save(&properties), lv2::StateStatus::Success);
        EXPECT_EQ(properties.size(), 1u);
        if (properties.empty())
            return {};
        const auto* bytes = reinterpret_cast<const uint8_t*>(properties[0].value.data());
        return {bytes, bytes + properties[0].value.size()};
    }
    // The plain values the plug-in holds once it has read the ports.
    std::optional<std::vector<double>> heldValues() {
        handOnPorts();
        return valuesOf(chunk());
    }
    // A state's current values, as Kestra.clap reads the plug-in layer's state.
    std::optional<std::vector<double>> valuesOf(std::span<const uint8_t> state) const {
        if (!modules.clap)
            return std::nullopt;
        ClapHost host;
        std::string error;
        auto reader = ClapInstance::create(*modules.clap, host, kClapId, &error);
        EXPECT_TRUE(reader) << error;
        if (!reader || !reader->loadState(state)) {
            ADD_FAILURE() << "Kestra.clap refuses the state LV2 saved";
            return std::nullopt;
        }
        std::vector<double> values(kParameterCount);
        for (int32_t index = 0; index < kParameterCount; ++index)
            EXPECT_TRUE(reader->paramValue(clap::Id(index), &values[std::size_t(index)])) << index;
        return values;
    }

    const Lv2Modules& modules;
    std::unique_ptr<Lv2Instance> plugin;
};

class Lv2Format final : public Format {
public:
    const char* name() const override { return "LV2"; }
    ValueSpace valueSpace() const override { return ValueSpace::Plain; }
    std::size_t textCapacity() const override { return 256; }
    std::string lacks(Ability ability) const override {
        switch (ability) {
        case Ability::TextToValue:
            return "an LV2 plug-in reads no typed text: a host parses numbers itself";
        case Ability::ValueText:
            return "an LV2 plug-in gives no text for a value: a host prints a control's number "
                   "and shows a toggle as a check box; only an enumeration's entries carry "
                   "labels (its scale points)";
        case Ability::StepsAndFlags:
            return "LV2 has no hidden or read-only control input (pprops:notOnGUI also marks the "
                   "pad, which the editor owns; an input port is always the host's to write) and "
                   "no step count beside lv2:integer ranges and lv2:toggled";
        case Ability::SwitchBetween:
            return "an lv2:toggled port is on for any value above 0 (LV2's rule), so 0.3 is on, "
                   "not the nearer position";
        case Ability::Programs:
        case Ability::StateWithProgram:
            return "LV2 has no program list: a preset is port values the host writes (through "
                   "lilv), not a program of the plug-in's bank that keeps its edits";
        case Ability::ProgramNotice:
            return "without a program list there is no program change to announce (and no "
                   "output control to announce values with)";
        case Ability::WildcardNoteOff:
            return "LV2 carries notes as MIDI, whose note-off names its key and channel";
        case Ability::Tail:
            return "LV2 has no tail query and no tail notice";
        case Ability::MissingInput:
            return "an LV2 host connects every port to a buffer before run: there is no input "
                   "bus to leave out or switch off";
        case Ability::SecondEditor:
        case Ability::Editor:
            return "the LV2 UI is a module of its own (KestraUI.so) that reaches the instance only "
                   "through the host's port writes and notifications, and host/Lv2Host offers no "
                   "UI hooks (tests/lv2's Lv2UiTest drives the UI in X11 windows)";
        case Ability::ParameterPoints:
            return {};
        }
        return {};
    }
    std::unique_ptr<Instance> create() override {
        auto instance = std::make_unique<Lv2InstanceUnderTest>(modules);
        if (!instance->usable())
            return nullptr;
        return instance;
    }

private:
    Lv2Modules modules;
};

} // namespace

std::unique_ptr<Format> lv2Format() {
    return std::make_unique<Lv2Format>();
}

} // namespace contract

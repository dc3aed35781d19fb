// SPDX-License-Identifier: MIT
// Kestra.lv2 as lilv reads it: its identity, its ports in their order with the parameter model's
// names, ranges, defaults, entries and properties, its one required feature, its UI and its
// presets, which hold the factory programs' values and sound as those programs do in VST 2.
#include "host/ClapHost.h"
#include "tests/lv2/Lv2Rig.h"

#include <lilv/lilv.h>

#include <map>
#include <set>

namespace {

using namespace lv2rig;

class Lv2PluginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { modules = new Modules; }
    static void TearDownTestSuite() {
        delete modules;
        modules = nullptr;
    }
    LilvWorld* world() const { return modules->world.world(); }
    const LilvPlugin* plugin() const { return modules->world.plugin(kUri); }
    bool portIs(const LilvPort* port, const char* classUri) const {
        LilvNode* node = lilv_new_uri(world(), classUri);
        const bool is = lilv_port_is_a(plugin(), port, node);
        lilv_node_free(node);
        return is;
    }
    bool portHas(const LilvPort* port, const char* propertyUri) const {
        LilvNode* node = lilv_new_uri(world(), propertyUri);
        const bool has = lilv_port_has_property(plugin(), port, node);
        lilv_node_free(node);
        return has;
    }

    static Modules* modules;
};
Modules* Lv2PluginTest::modules = nullptr;

constexpr char kLv2[] = "http://lv2plug.in/ns/lv2core#";
std::string core(const char* name) {
    return std::string(kLv2) + name;
}

TEST_F(Lv2PluginTest, TheBundleHoldsOneKestraWithItsNameVendorAndUi) {
    ASSERT_NE(plugin(), nullptr);
    EXPECT_EQ(lilv_plugins_size(lilv_world_get_all_plugins(world())), 1u);
    LilvNode* name = lilv_plugin_get_name(plugin());
    EXPECT_STREQ(lilv_node_as_string(name), "Kestra");
    lilv_node_free(name);
    LilvNode* author = lilv_plugin_get_author_name(plugin());
    ASSERT_NE(author, nullptr);
    EXPECT_STREQ(lilv_node_as_string(author), "QNFS");
    lilv_node_free(author);

    LilvNodes* required = lilv_plugin_get_required_features(plugin());
    ASSERT_EQ(lilv_nodes_size(required), 1u);
    EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(required)),
                 "http://lv2plug.in/ns/ext/urid#map");
    lilv_nodes_free(required);

    LilvUIs* uis = lilv_plugin_get_uis(plugin());
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(ui)), kUiUri);
    LilvNode* x11 = lilv_new_uri(world(), "http://lv2plug.in/ns/extensions/ui#X11UI");
    EXPECT_TRUE(lilv_ui_is_a(ui, x11));
    lilv_node_free(x11);
    lilv_uis_free(uis);
}

TEST_F(Lv2PluginTest, WithoutTheUridMapNoInstanceIsMade) {
    ASSERT_NE(plugin(), nullptr);
    const LV2_Feature* none[] = {nullptr};
    LilvInstance* instance = lilv_plugin_instantiate(plugin(), 48000.0, none);
    EXPECT_EQ(instance, nullptr);
    if (instance)
        lilv_instance_free(instance);
}

TEST_F(Lv2PluginTest, PortsComeInTheirOrderWithPermanentSymbols) {
    ASSERT_NE(plugin(), nullptr);
    const char* symbols[] = {"in_l",   "in_r",    "out_l",  "out_r",    "events",
                             "mode",   "pad",     "spare1", "position", "cutoff",
                             "repeat", "reverse", "filter", "spare2",   "resonance"};
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin()), 15u);
    for (uint32_t i = 0; i < 15; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin(), i);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin(), port)), symbols[i]);
        const bool input = i < 2 || i >= 4;
        EXPECT_TRUE(portIs(port, core(input ? "InputPort" : "OutputPort").c_str())) << i;
        if (i != 4) {
            EXPECT_TRUE(portIs(port, core(i < 4 ? "AudioPort" : "ControlPort").c_str())) << i;
        }
    }
    const LilvPort* events = lilv_plugin_get_port_by_index(plugin(), 4);
    EXPECT_TRUE(portIs(events, "http://lv2plug.in/ns/ext/atom#AtomPort"));
    LilvNode* midi = lilv_new_uri(world(), "http://lv2plug.in/ns/ext/midi#MidiEvent");
    LilvNode* position = lilv_new_uri(world(), "http://lv2plug.in/ns/ext/time#Position");
    EXPECT_TRUE(lilv_port_supports_event(plugin(), events, midi));
    EXPECT_TRUE(lilv_port_supports_event(plugin(), events, position));
    lilv_node_free(position);
    lilv_node_free(midi);
    LilvNode* control = lilv_new_uri(world(), core("control").c_str());
    LilvNode* inputClass = lilv_new_uri(world(), core("InputPort").c_str());
    EXPECT_EQ(lilv_plugin_get_port_by_designation(plugin(), inputClass, control), events);
    lilv_node_free(inputClass);
    lilv_node_free(control);
}

// Names, ranges and defaults as the VST 2 module of the same build shows them, entry names as
// Kestra.clap shows them (VST 2 cuts its texts to 8 bytes).
TEST_F(Lv2PluginTest, ControlsCarryTheParameterModelsFacts) {
    ASSERT_NE(plugin(), nullptr);
    auto vst2 = rig::startedHost(*modules->vst2());
    ASSERT_NE(vst2, nullptr);
    std::string error;
    auto clapModule = ClapModule::load(KESTRA_CLAP_PATH, &error);
    ASSERT_TRUE(clapModule) << error;
    ClapHost host;
    auto clap = ClapInstance::create(*clapModule, host, "com.qnfs.kestra", &error);
    ASSERT_TRUE(clap) << error;
    const std::set<int32_t> menus = {kMode, kFilter}, toggles = {kRepeat, kReverse};
    // The pad is the editor's own control, so it is no control of a host's generic editor; it
    // stays automatable (a host records the editor's pad gestures). The spare slots hold nothing.
    const std::set<int32_t> offGui = {kPad, kSpare1, kSpare2}, notAutomatic = {kSpare1, kSpare2};
    for (int32_t index = 0; index < 10; ++index) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin(), 5 + uint32_t(index));
        LilvNode* name = lilv_port_get_name(plugin(), port);
        EXPECT_EQ(lilv_node_as_string(name), vst2->text(effGetParamName, index, 64)) << index;
        lilv_node_free(name);
        LilvNode *fallback = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range(plugin(), port, &fallback, &minimum, &maximum);
        ASSERT_TRUE(fallback && minimum && maximum) << index;
        EXPECT_EQ(lilv_node_as_float(minimum), 0.0f);
        EXPECT_EQ(lilv_node_as_float(maximum), menus.count(index) ? 2.0f : 1.0f) << index;
        // Program 0's values: every parameter of the fresh program is 0.
        EXPECT_EQ(lilv_node_as_float(fallback), vst2->getParameter(index)) << index;
        lilv_node_free(fallback);
        lilv_node_free(minimum);
        lilv_node_free(maximum);
        EXPECT_EQ(portHas(port, core("toggled").c_str()), toggles.count(index) == 1) << index;
        EXPECT_EQ(portHas(port, core("enumeration").c_str()), menus.count(index) == 1) << index;
        EXPECT_EQ(portHas(port, core("integer").c_str()), menus.count(index) == 1) << index;
        EXPECT_EQ(portHas(port, "http://lv2plug.in/ns/ext/port-props#notOnGUI"),
                  offGui.count(index) == 1)
            << index;
        EXPECT_EQ(portHas(port, "http://lv2plug.in/ns/ext/port-props#notAutomatic"),
                  notAutomatic.count(index) == 1)
            << index;

        LilvScalePoints* points = lilv_port_get_scale_points(plugin(), port);
        std::map<float, std::string> entries;
        LILV_FOREACH(scale_points, i, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            entries[lilv_node_as_float(lilv_scale_point_get_value(point))] =
                lilv_node_as_string(lilv_scale_point_get_label(point));
        }
        lilv_scale_points_free(points);
        if (!menus.count(index)) {
            EXPECT_TRUE(entries.empty()) << index;
            continue;
        }
        ASSERT_EQ(entries.size(), 3u) << index;
        for (int entry = 0; entry < 3; ++entry)
            EXPECT_EQ(entries[float(entry)], clap->paramText(clap::Id(index), entry))
                << index << " entry " << entry;
    }
}

// The factory programs 1..15 as presets: their names, their values, their sound.
TEST_F(Lv2PluginTest, PresetsAreTheFactoryProgramsAndSoundAsThoseDoInVst2) {
    const auto presets = modules->world.presets(kUri);
    ASSERT_EQ(presets.size(), 15u);
    std::map<std::string, std::string> byUri(presets.begin(), presets.end());
    constexpr int32_t kFrames = 512;
    for (int program = 1; program <= 15; ++program) {
        const std::string uri = std::string(kUri) + "#program-" + std::to_string(program);
        ASSERT_EQ(byUri.count(uri), 1u) << uri;
        auto vst2 = rig::startedHost(*modules->vst2(), 44100.0f, kFrames);
        ASSERT_NE(vst2, nullptr);
        vst2->dispatch(effSetProgram, 0, program);
        EXPECT_EQ(byUri[uri], vst2->text(effGetProgramName, 0, 64)) << program;

        auto lv2 = modules->lv2(44100.0, kFrames);
        ASSERT_NE(lv2, nullptr);
        ASSERT_TRUE(lv2->applyPreset(uri)) << uri;
        for (int32_t index = 0; index < 10; ++index) {
            const float value = vst2->getParameter(index);
            const bool menu = index == kMode || index == kFilter;
            EXPECT_EQ(lv2->control(index), menu ? std::round(value * 128) : value)
                << program << " " << index;
        }
        // A preset leaves the repeat switch off; switched on once input has been heard, the
        // preset's switch repeat, and a note in it, sound as the program does.
        std::vector<SceneBlock> scene(40);
        scene[20].changes = {{0, kRepeat, 1.0f, 1.0f}};
        scene[30].midi = {{40, 0x90, 60, 100}};
        const std::vector<float> expected = renderVst2(*vst2, scene, kFrames, uint64_t(program));
        const std::vector<float> actual = renderLv2(*lv2, scene, kFrames, uint64_t(program));
        EXPECT_EQ(firstDifference(actual, expected), expected.size()) << byUri[uri];
        EXPECT_GT(wetSamples(expected, scene.size(), kFrames, uint64_t(program)), 1000u)
            << byUri[uri];
    }
}

} // namespace

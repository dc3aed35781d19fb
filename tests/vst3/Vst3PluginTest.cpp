// SPDX-License-Identifier: MIT
// Kestra's VST 3 bundle through the project's VST 3 harness, loaded as hosts load it: identity,
// buses, parameters, programs, state, MIDI mapping, and audio bit-identical to the VST 2 module
// for the same scene.
#include "tests/shell/FreshSettingsStore.h"
#include "tests/vst3/PublishedUid.h"
#include "tests/vst3/Vst3Rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

using namespace vst3rig;
using rig::Random;
using rig::StereoBuffers;

// The class id Kestra's VST 3 class is published under.
constexpr const char* kClassId = "6B657374 7261A513 9C4E2D71 0F3A8B56";

class Vst3PluginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { modules = new Modules(); }
    static void TearDownTestSuite() {
        delete modules;
        modules = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(modules->module(), nullptr) << modules->error();
        ASSERT_NE(modules->vst2(), nullptr);
        std::string error;
        plugin = Vst3Plugin::create(*modules->module(), &error);
        ASSERT_NE(plugin, nullptr) << error;
    }

    std::unique_ptr<Vst3Plugin> newPlugin() {
        std::string error;
        return Vst3Plugin::create(*modules->module(), &error);
    }

    static Modules* modules;
    std::unique_ptr<Vst3Plugin> plugin;
};

Modules* Vst3PluginTest::modules = nullptr;

TEST_F(Vst3PluginTest, ModuleExportsOnlyThePlatformsEntryPoints) {
    const Vst3Module& module = *modules->module();
    EXPECT_TRUE(module.exports("GetPluginFactory"));
#ifdef _WIN32
    EXPECT_TRUE(module.exports("InitDll"));
    EXPECT_TRUE(module.exports("ExitDll"));
#else
    EXPECT_TRUE(module.exports("ModuleEntry"));
    EXPECT_TRUE(module.exports("ModuleExit"));
#endif
    for (const char* vst2Name : {"main", "VSTPluginMain"})
        EXPECT_FALSE(module.exports(vst2Name)) << vst2Name;
}

TEST_F(Vst3PluginTest, FactoryDescribesOneFxClassByQnfs) {
    IPluginFactory* factory = modules->module()->factory();
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "QNFS");
    ASSERT_EQ(factory->countClasses(), 1);

    PClassInfo classInfo{};
    ASSERT_EQ(factory->getClassInfo(0, &classInfo), kResultOk);
    EXPECT_TRUE(published::same(classInfo.cid, kClassId));
    EXPECT_STREQ(classInfo.category, "Audio Module Class");
    EXPECT_STREQ(classInfo.name, "Kestra");
    EXPECT_EQ(factory->getClassInfo(1, &classInfo), kInvalidArgument);

    IPluginFactory2* factory2 = modules->module()->factory2();
    ASSERT_NE(factory2, nullptr);
    PClassInfo2 info2{};
    ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
    EXPECT_TRUE(published::same(info2.cid, kClassId));
    EXPECT_STREQ(info2.subCategories, "Fx");
    EXPECT_STREQ(info2.vendor, "QNFS");
    EXPECT_STREQ(info2.name, "Kestra");
    EXPECT_STREQ(info2.version, "1.0.0");

    IPluginFactory3* factory3 = modules->module()->factory3();
    ASSERT_NE(factory3, nullptr);
    PClassInfoW infoW{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(narrow(infoW.name, 64), "Kestra");
    EXPECT_EQ(narrow(infoW.vendor, 64), "QNFS");
    EXPECT_STREQ(infoW.subCategories, "Fx");
}

TEST_F(Vst3PluginTest, FactoryRefusesOtherClassesAndInterfaces) {
    IPluginFactory* factory = modules->module()->factory();
    PClassInfo classInfo{};
    ASSERT_EQ(factory->getClassInfo(0, &classInfo), kResultOk);
    char otherClass[16];
    std::memcpy(otherClass, classInfo.cid, 16);
    otherClass[15] ^= 1;
    void* object = &classInfo;
    EXPECT_EQ(factory->createInstance(otherClass, IComponent::iid.bytes, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    object = &classInfo;
    EXPECT_EQ(factory->createInstance(classInfo.cid, IPlugView::iid.bytes, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    // The component answers for every interface it has, and for no other.
    for (const Uid* iid :
         {&IAudioProcessor::iid, &IEditController::iid, &IMidiMapping::iid, &IUnitInfo::iid,
          &IProcessContextRequirements::iid, &FUnknown::iid, &IPluginBase::iid}) {
        void* found = nullptr;
        ASSERT_EQ(plugin->component()->queryInterface(iid->bytes, &found), kResultOk);
        ASSERT_NE(found, nullptr);
        static_cast<FUnknown*>(found)->release();
    }
    void* none = &classInfo;
    EXPECT_EQ(plugin->component()->queryInterface(IPlugFrame::iid.bytes, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);
}

TEST_F(Vst3PluginTest, BusesAreStereoInStereoOutAndOneEventInput) {
    IComponent* component = plugin->component();
    struct Expected {
        int32_t type, direction, count, channels;
        const char* name;
    };
    for (const Expected& e :
         {Expected{kAudio, kInput, 1, 2, "Input"}, Expected{kAudio, kOutput, 1, 2, "Output"},
          Expected{kEvent, kInput, 1, 16, "MIDI In"}, Expected{kEvent, kOutput, 0, 0, ""}}) {
        ASSERT_EQ(component->getBusCount(e.type, e.direction), e.count);
        BusInfo bus{};
        if (e.count == 0) {
            EXPECT_NE(component->getBusInfo(e.type, e.direction, 0, bus), kResultOk);
            continue;
        }
        ASSERT_EQ(component->getBusInfo(e.type, e.direction, 0, bus), kResultOk);
        EXPECT_EQ(bus.channelCount, e.channels);
        EXPECT_EQ(narrow(bus.name, 128), e.name);
        EXPECT_EQ(bus.busType, kMain);
        EXPECT_NE(component->getBusInfo(e.type, e.direction, 1, bus), kResultOk);
    }
    SpeakerArrangement mono = 0x1, stereo = kSpeakerStereo;
    EXPECT_EQ(plugin->processor()->setBusArrangements(&mono, 1, &mono, 1), kResultFalse);
    EXPECT_EQ(plugin->processor()->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
    EXPECT_EQ(plugin->processor()->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(plugin->processor()->canProcessSampleSize(kSample64), kResultFalse);
    IProcessContextRequirements* requirements = plugin->query<IProcessContextRequirements>();
    ASSERT_NE(requirements, nullptr);
    EXPECT_EQ(requirements->getProcessContextRequirements(),
              uint32_t(IProcessContextRequirements::kNeedTempo));
    requirements->release();
}

TEST_F(Vst3PluginTest, TheTenParametersHaveTheirVst2NamesStepsAndTexts) {
    auto vst2 = rig::startedHost(*modules->vst2());
    ASSERT_NE(vst2, nullptr);
    IEditController* controller = plugin->controller();
    ASSERT_EQ(controller->getParameterCount(), 12);
    struct Expected {
        int32_t steps;
        std::vector<std::string> texts; // for the steps 0..steps
    };
    const std::vector<std::string> onOff = {"Off", "On"};
    const Expected expected[10] = {
        {2, {"Beats", "Fine", "Pitched"}},
        {0, {}},
        {0, {}},
        {0, {}},
        {0, {}},
        {1, onOff},
        {1, onOff},
        {2, {"Off", "Low-pass", "High-pass"}},
        {0, {}},
        {0, {}},
    };
    for (int32_t i = 0; i < 10; ++i) {
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, static_cast<ParamID>(i));
        EXPECT_EQ(narrow(info.title, 128), vst2->text(effGetParamName, i)) << i;
        EXPECT_EQ(narrow(info.units, 128), vst2->text(effGetParamLabel, i)) << i;
        EXPECT_EQ(info.stepCount, expected[i].steps) << i;
        EXPECT_EQ((info.flags & ParameterInfo::kIsList) != 0, expected[i].steps == 2) << i;
        for (int32_t k = 0; k <= expected[i].steps && expected[i].steps > 0; ++k)
            EXPECT_EQ(plugin->parameterText(info.id, double(k) / expected[i].steps),
                      expected[i].texts[std::size_t(k)])
                << i << " step " << k;
        if (expected[i].steps == 0) {
            // A continuous parameter reads as the VST 2 display of the same value.
            vst2->setParameter(i, 0.375f);
            EXPECT_EQ(plugin->parameterText(info.id, 0.375), vst2->text(effGetParamDisplay, i));
        }
    }
    EXPECT_EQ(plugin->parameterTitle(0), "Mode");
    EXPECT_EQ(plugin->parameterTitle(5), "Repeat");
}

// The very first instance, before any skin choice is stored, reads the layout in the bundle.
TEST_F(Vst3PluginTest, AFirstInstanceFindsTheLayoutInItsBundle) {
    fixtures::TempFolder folder;
    FreshSettingsStore store{folder.path().string()};
    auto first = newPlugin();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parameterTitle(0), "Mode");
    EXPECT_EQ(first->parameterText(7, 0.5), "Low-pass");
}

TEST_F(Vst3PluginTest, SteppedValuesReachTheInstanceAsTheVst2ValuesOfTheirEntries) {
    IEditController* controller = plugin->controller();
    struct Case {
        ParamID id;
        double normalized;
        float vst2Value;
    } cases[] = {
        {0, 0.0, 0.0f},       {0, 0.5, 1.0f / 128}, {0, 1.0, 2.0f / 128}, {0, 0.74, 1.0f / 128},
        {7, 1.0, 2.0f / 128}, {5, 1.0, 1.0f},       {5, 0.4, 0.0f},       {6, 0.6, 1.0f},
        {3, 0.25, 0.25f},     {9, 0.8, 0.8f},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(controller->setParamNormalized(c.id, c.normalized), kResultOk);
        const std::optional<SavedState> state = readState(plugin->componentState());
        ASSERT_TRUE(state);
        EXPECT_EQ(state->value(0, int(c.id)), c.vst2Value)
            << "id " << c.id << " at " << c.normalized;
    }
    // And back: the host reads the step it set.
    controller->setParamNormalized(0, 0.5);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(0), 0.5);
    controller->setParamNormalized(3, 0.3);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(3), double(0.3f));
    EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(7, 1.0), 2.0);
    EXPECT_DOUBLE_EQ(controller->plainParamToNormalized(7, 1.0), 0.5);

    ParamValue parsed = -1.0;
    char16 highPass[] = u"High-pass";
    ASSERT_EQ(controller->getParamValueByString(7, highPass, parsed), kResultOk);
    EXPECT_DOUBLE_EQ(parsed, 1.0);
    char16 unknown[] = u"Band-pass";
    EXPECT_EQ(controller->getParamValueByString(7, unknown, parsed), kResultFalse);
    char16 number[] = u"0.625";
    ASSERT_EQ(controller->getParamValueByString(4, number, parsed), kResultOk);
    EXPECT_DOUBLE_EQ(parsed, 0.625);
}

TEST_F(Vst3PluginTest, ProgramsAreOneListOf128WithTheirVst2Names) {
    auto vst2 = rig::startedHost(*modules->vst2());
    ASSERT_NE(vst2, nullptr);
    IUnitInfo* units = plugin->query<IUnitInfo>();
    ASSERT_NE(units, nullptr);
    ASSERT_EQ(units->getUnitCount(), 1);
    UnitInfo unit{};
    ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    ASSERT_EQ(units->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(unit.programListId, list.id);
    ASSERT_EQ(list.programCount, 128);
    for (int32_t p = 0; p < 128; ++p) {
        String128 name{};
        ASSERT_EQ(units->getProgramName(list.id, p, name), kResultOk);
        EXPECT_EQ(narrow(name, 128), vst2->text(effGetProgramNameIndexed, p)) << p;
    }
    String128 name{};
    EXPECT_NE(units->getProgramName(list.id, 128, name), kResultOk);
    EXPECT_NE(units->getProgramName(list.id + 1, 0, name), kResultOk);
    units->release();

    ParameterInfo program{};
    ASSERT_EQ(plugin->controller()->getParameterInfo(int32_t(kProgramParameter), program),
              kResultOk);
    EXPECT_EQ(program.id, kProgramParameter);
    EXPECT_TRUE(program.flags & ParameterInfo::kIsProgramChange);
    EXPECT_EQ(program.stepCount, 127);
    EXPECT_EQ(plugin->parameterText(kProgramParameter, 5.0 / 127),
              vst2->text(effGetProgramNameIndexed, 5));
}

TEST_F(Vst3PluginTest, TheProgramParameterSelectsAProgramWithItsValues) {
    IEditController* controller = plugin->controller();
    controller->setParamNormalized(3, 0.7);
    const std::optional<SavedState> bank = readState(plugin->componentState());
    ASSERT_TRUE(bank);
    controller->setParamNormalized(kProgramParameter, 1.0 / 127);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kProgramParameter), 1.0 / 127);
    // Program 1's own position, as the state holds it.
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(3), double(bank->value(1, 3)));
    EXPECT_EQ(plugin->handler().restarts(), 0) << "not from inside the host's call";

    // The same change as a parameter change of a block; the block reports the values.
    ASSERT_TRUE(plugin->start(44100.0, 256));
    StereoBuffers buffers(256);
    ParamChanges changes, reported;
    changes.add(kProgramParameter, 0, 0.0);
    ASSERT_EQ(processBlock(*plugin, buffers, nullptr, &changes, 120.0, &reported), kResultOk);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kProgramParameter), 0.0);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(3), double(0.7f));
    EXPECT_EQ(reported.lastValue(kProgramParameter), 0.0);
    EXPECT_EQ(reported.lastValue(3), double(0.7f));
    EXPECT_EQ(plugin->handler().restarts(), 0) << "not from the audio thread";

    // The editor's timer tells the host once that the values changed.
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    PlugFrame frame;
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t{3}),
#ifdef _WIN32
                             "HWND"),
#else
                             "X11EmbedWindowID"),
#endif
              kResultOk);
    frame.fireTimers();
    frame.fireTimers();
#ifndef _WIN32
    EXPECT_EQ(plugin->handler().restartFlags(), std::vector<int32_t>{kParamValuesChanged});
#endif
    view->removed();
    view->release();
}

TEST_F(Vst3PluginTest, StateHoldsTheProgramAndTheEditedPrograms) {
    auto vst2 = rig::startedHost(*modules->vst2());
    ASSERT_NE(vst2, nullptr);
    // The same edits on both.
    for (auto [index, value] : {std::pair{3, 0.25f}, {9, 0.5f}, {5, 1.0f}}) {
        vst2->setParameter(index, value);
        plugin->controller()->setParamNormalized(ParamID(index), value);
    }
    const std::vector<uint8_t> state = plugin->componentState();
    const std::optional<SavedState> saved = readState(state);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->program, 0u);
    // Only programs that differ from the fresh one are stored: the edited one and the factory's.
    EXPECT_EQ(saved->values.size(), 16u);
    EXPECT_LT(state.size(), std::size_t(16384));
    const std::vector<uint8_t> bank = vst2->getChunk(false);
    ASSERT_EQ(bank.size(), std::size_t(rig::kBankChunkBytes));
    for (int p = 0; p < 128; ++p)
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(saved->value(p, i), floatAt(bank, valueOffset(p, i)))
                << "program " << p << " parameter " << i;

    // What 1.0.0 saved (the VST 2 bank behind a "KSTA" header) and the bare VST 2 bank load
    // into a fresh instance, which then saves what this one saves.
    for (const std::vector<uint8_t>& old : {legacyState(bank), bank}) {
        auto other = newPlugin();
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(other->setComponentState(old), kResultOk) << old.size();
        EXPECT_EQ(other->componentState(), state);
        // The controller follows the component's state.
        EXPECT_DOUBLE_EQ(other->controller()->getParamNormalized(3), 0.25);
        EXPECT_DOUBLE_EQ(other->controller()->getParamNormalized(5), 1.0);
    }
}

TEST_F(Vst3PluginTest, ShortLongOrForeignStatesAreRefusedAndChangeNothing) {
    plugin->controller()->setParamNormalized(4, 0.5);
    const std::vector<uint8_t> before = plugin->componentState();
    const std::optional<SavedState> saved = readState(before);
    ASSERT_TRUE(saved);
    ASSERT_GE(saved->entryOffsets.size(), 2u);
    const std::size_t first = saved->entryOffsets[0]; // program 0, edited
    ASSERT_EQ(wordAt(before, first), 0u);
    std::vector<uint8_t> changed = before;
    changed[first + kEntryHeader + 24 + 4 * 4] ^= 0x55; // a different, valid state

    struct Case {
        const char* what;
        std::size_t at; // the word set to value, or SIZE_MAX for none
        uint32_t value;
        long sizeChange;
    };
    const Case cases[] = {
        {"empty", SIZE_MAX, 0, -long(changed.size())},
        {"header only", SIZE_MAX, 0, -long(changed.size() - kStateHeader)},
        {"one byte short", SIZE_MAX, 0, -1},
        {"one byte long", SIZE_MAX, 0, 1},
        {"another magic", 0, 0x5354534B ^ 0x20, 0},
        {"another layout version", 4, 3, 0},
        {"a program outside the bank", 8, 128, 0},
        {"more entries than programs", 12, 129, 0},
        {"one entry more than there are", 12, uint32_t(saved->values.size() + 1), 0},
        {"an entry for program 128", first, 128, 0},
        {"entries out of order", saved->entryOffsets[1], 0, 0},
        {"an entry of unknown form", first + 4, 2, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = changed;
        if (c.at != SIZE_MAX)
            putWordAt(bytes, c.at, c.value);
        bytes.resize(std::size_t(long(bytes.size()) + c.sizeChange));
        EXPECT_NE(plugin->setComponentState(bytes), kResultOk) << c.what;
        EXPECT_NE(plugin->syncController(bytes), kResultOk) << c.what;
        EXPECT_EQ(plugin->componentState(), before) << c.what;
    }
    // 1.0.0's layout, cut, lengthened or with another header.
    const std::vector<uint8_t> legacy = legacyState(std::vector<uint8_t>(rig::kBankChunkBytes));
    for (const Case& c :
         {Case{"1.0.0 one byte short", SIZE_MAX, 0, -1},
          Case{"1.0.0 one byte long", SIZE_MAX, 0, 1}, Case{"1.0.0 version 2", 4, 2, 0},
          Case{"1.0.0 bank size one less", 8, rig::kBankChunkBytes - 1, 0}}) {
        std::vector<uint8_t> bytes = legacy;
        if (c.at != SIZE_MAX)
            putWordAt(bytes, c.at, c.value);
        bytes.resize(std::size_t(long(bytes.size()) + c.sizeChange));
        EXPECT_NE(plugin->setComponentState(bytes), kResultOk) << c.what;
        EXPECT_EQ(plugin->componentState(), before) << c.what;
    }
    EXPECT_EQ(plugin->component()->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(plugin->setComponentState(changed), kResultOk);
    EXPECT_EQ(plugin->componentState(), changed);
}

TEST_F(Vst3PluginTest, ControllersThatResetMapToTheResetParameter) {
    IMidiMapping* mapping = plugin->query<IMidiMapping>();
    ASSERT_NE(mapping, nullptr);
    for (int16_t channel = 0; channel < 16; ++channel) {
        for (int16_t controller = 0; controller < 130; ++controller) {
            ParamID id = 1234;
            const tresult answer = mapping->getMidiControllerAssignment(0, channel, controller, id);
            if (controller == 123 || controller == 126) {
                EXPECT_EQ(answer, kResultTrue);
                EXPECT_EQ(id, kResetParameter);
            } else {
                EXPECT_EQ(answer, kResultFalse) << controller;
            }
        }
    }
    ParamID id = 0;
    EXPECT_EQ(mapping->getMidiControllerAssignment(1, 0, 123, id), kResultFalse);
    mapping->release();
    ParameterInfo info{};
    ASSERT_EQ(plugin->controller()->getParameterInfo(int32_t(kResetParameter), info), kResultOk);
    EXPECT_TRUE(info.flags & ParameterInfo::kIsHidden);
}

// A scene played through both formats: what the host sends in each block.
struct SceneBlock {
    std::vector<std::tuple<int32_t, uint8_t, uint8_t, uint8_t>> midi; // offset, status, d1, d2
    std::vector<std::tuple<int32_t, int32_t, float>> changes;         // offset, index, VST 2 value
};

std::vector<SceneBlock> noteScene() {
    std::vector<SceneBlock> scene(40);
    scene[2].midi = {{300, 0x90, 50, 100}};
    scene[9].midi = {{17, 0x80, 50, 0}, {400, 0x90, 52, 90}};
    scene[14].changes = {{0, 0, 2.0f / 128}}; // pitched mode
    scene[15].midi = {{0, 0x80, 52, 0}, {5, 0x90, 60, 80}};
    scene[20].midi = {{511, 0xB0, 123, 0}};
    scene[22].changes = {{100, 7, 1.0f / 128}, {100, 9, 0.6f}, {101, 4, 0.3f}, {300, 5, 1.0f}};
    scene[30].changes = {{0, 6, 1.0f}, {250, 5, 0.0f}};
    scene[33].midi = {{128, 0x90, 49, 64}};
    scene[33].changes = {{128, 0, 0.0f}};
    return scene;
}

// The VST 2 rendering: a change inside a block is made by cutting the block at its sample.
std::vector<float> renderVst2(PluginHost& host, const std::vector<SceneBlock>& scene,
                              int32_t frames, uint64_t seed) {
    Random random(seed);
    StereoBuffers buffers(frames);
    std::vector<float> output;
    for (const SceneBlock& block : scene) {
        buffers.fillNoise(random);
        std::vector<int32_t> cuts = {0, frames};
        for (const auto& [offset, index, value] : block.changes)
            cuts.push_back(offset);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const int32_t from = cuts[c], to = cuts[c + 1];
            for (const auto& [offset, index, value] : block.changes)
                if (offset == from)
                    host.setParameter(index, value);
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

// The VST 3 rendering of the same scene: notes as events, changes as parameter changes in
// normalised values, controller 123 as the parameter it is mapped to.
std::vector<float> renderVst3(Vst3Plugin& plugin, const std::vector<SceneBlock>& scene,
                              int32_t frames, uint64_t seed) {
    Random random(seed);
    StereoBuffers buffers(frames);
    std::vector<float> output;
    IEditController* controller = plugin.controller();
    for (const SceneBlock& block : scene) {
        buffers.fillNoise(random);
        EventList events;
        ParamChanges changes;
        for (const auto& [offset, status, d1, d2] : block.midi) {
            Event event{};
            if ((status & 0xF0) == 0x90)
                event = EventList::noteOn(offset, d1, d2 / 127.0f, status & 0x0F);
            else if ((status & 0xF0) == 0x80)
                event = EventList::noteOff(offset, d1, status & 0x0F);
            else {
                changes.add(kResetParameter, offset, 0.0);
                continue;
            }
            events.addEvent(event);
        }
        for (const auto& [offset, index, value] : block.changes) {
            ParameterInfo info{};
            controller->getParameterInfo(index, info);
            const double normalized =
                info.stepCount == 2 ? value * 128.0 / 2 : static_cast<double>(value);
            changes.add(ParamID(index), offset, normalized);
        }
        processBlock(plugin, buffers, &events, &changes);
        for (int c = 0; c < 2; ++c)
            output.insert(output.end(), buffers.out[c].begin(), buffers.out[c].end());
    }
    return output;
}

std::size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return i;
    return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
}

TEST_F(Vst3PluginTest, OutputIsBitIdenticalToTheVst2ModuleForTheSameScene) {
    constexpr int32_t kFrames = 512;
    auto vst2 = rig::startedHost(*modules->vst2(), 44100.0f, kFrames);
    ASSERT_NE(vst2, nullptr);
    ASSERT_TRUE(plugin->start(44100.0, kFrames));
    const std::vector<SceneBlock> scene = noteScene();
    const std::vector<float> expected = renderVst2(*vst2, scene, kFrames, 7);
    const std::vector<float> actual = renderVst3(*plugin, scene, kFrames, 7);
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_EQ(firstDifference(actual, expected), expected.size());
    // The scene does repeat: the output is not the input everywhere.
    Random random(7);
    StereoBuffers dry(kFrames);
    std::size_t repeated = 0;
    for (std::size_t b = 0; b < scene.size(); ++b) {
        dry.fillNoise(random);
        for (int c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kFrames; ++i)
                repeated += expected[(2 * b + std::size_t(c)) * kFrames + std::size_t(i)] !=
                            dry.in[c][std::size_t(i)];
    }
    EXPECT_GT(repeated, std::size_t(kFrames) * 10);
}

TEST_F(Vst3PluginTest, EveryRateAndBlockSizeRendersAsVst2Does) {
    const double rates[] = {8000, 11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000};
    const int32_t sizes[] = {1, 7, 64, 256, 257, 1024, 4096};
    for (double rate : rates) {
        for (int32_t size : sizes) {
            auto vst2 = rig::startedHost(*modules->vst2(), float(rate), size);
            auto vst3 = newPlugin();
            ASSERT_TRUE(vst2 && vst3);
            ASSERT_TRUE(vst3->start(rate, size)) << rate << " " << size;
            // About 12000 samples: a note early on, released later, the switch in between.
            const auto blocks = static_cast<std::size_t>(std::max(12000 / size, 3));
            std::vector<SceneBlock> scene(blocks);
            scene[0].midi = {{0, 0x90, 48, 100}};
            scene[blocks / 2].midi = {{0, 0x80, 48, 0}};
            scene[blocks / 2].changes = {{0, 5, 1.0f}};
            scene[blocks - 1].changes = {{0, 5, 0.0f}};
            const std::vector<float> expected = renderVst2(*vst2, scene, size, 3);
            const std::vector<float> actual = renderVst3(*vst3, scene, size, 3);
            ASSERT_EQ(firstDifference(actual, expected), expected.size())
                << "rate " << rate << ", block " << size;
            ASSERT_TRUE(rig::allFinite(actual));
        }
    }
}

TEST_F(Vst3PluginTest, ProcessingOffAndOnInactiveAndEmptyBlocksAreTakenQuietly) {
    ASSERT_TRUE(plugin->start(48000.0, 512));
    StereoBuffers buffers(512);
    Random random(11);
    buffers.fillNoise(random);
    EventList events;
    Event note = EventList::noteOn(10, 50, 1.0f);
    events.addEvent(note);
    ASSERT_EQ(processBlock(*plugin, buffers, &events), kResultOk);
    plugin->stop();
    plugin->stop();
    ASSERT_TRUE(plugin->start(48000.0, 512));

    // A block without buffers carries parameter changes only: they still apply.
    ParamChanges changes;
    changes.add(3, 0, 0.75);
    ProcessData flush{};
    flush.symbolicSampleSize = kSample32;
    flush.inputParameterChanges = &changes;
    EXPECT_EQ(plugin->processor()->process(flush), kResultOk);
    EXPECT_DOUBLE_EQ(plugin->controller()->getParamNormalized(3), 0.75);

    // 64-bit samples are not offered, so a block of them is refused.
    ProcessData doubles{};
    doubles.symbolicSampleSize = kSample64;
    EXPECT_EQ(plugin->processor()->process(doubles), kResultFalse);

    ProcessSetup setup{kRealtime, kSample32, 0, 44100.0};
    EXPECT_EQ(plugin->processor()->setupProcessing(setup), kResultFalse);
    setup = {kRealtime, kSample32, 512, std::nan("")};
    EXPECT_EQ(plugin->processor()->setupProcessing(setup), kResultFalse);
}

TEST_F(Vst3PluginTest, InPlaceProcessingGivesWhatSeparateBuffersGive) {
    auto separate = newPlugin();
    ASSERT_TRUE(separate && plugin->start(44100.0, 256) && separate->start(44100.0, 256));
    Random random(5);
    for (int block = 0; block < 30; ++block) {
        StereoBuffers buffers(256);
        buffers.fillNoise(random);
        std::vector<float> left = buffers.in[0], right = buffers.in[1];
        EventList events;
        Event note = EventList::noteOn(99, 51, 0.5f);
        if (block == 3)
            events.addEvent(note);
        ASSERT_EQ(processBlock(*separate, buffers, &events), kResultOk);
        ASSERT_EQ(plugin->processInPlace(left, right, &events, nullptr), kResultOk);
        ASSERT_EQ(left, buffers.out[0]) << block;
        ASSERT_EQ(right, buffers.out[1]) << block;
    }
}

TEST_F(Vst3PluginTest, TheEditorViewIsFixedAt400By275) {
    IPlugView* view = plugin->controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(plugin->controller()->createView("other"), nullptr);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, 400);
    EXPECT_EQ(size.bottom - size.top, 275);
    EXPECT_EQ(view->canResize(), kResultFalse);
    ViewRect asked{10, 10, 900, 900};
    ASSERT_EQ(view->checkSizeConstraint(&asked), kResultOk);
    EXPECT_EQ(asked.right - asked.left, 400);
    EXPECT_EQ(asked.bottom - asked.top, 275);
#ifdef _WIN32
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultFalse);
#else
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
#endif
    EXPECT_EQ(view->isPlatformTypeSupported("NSView"), kResultFalse);
    view->release();
}

} // namespace

// SPDX-License-Identifier: MIT
// Kestra.clap through clap_entry, as a CLAP host drives it: identity, ports, parameters and their
// events, notes at their samples, latency and tail.
#include "tests/clap/ClapRig.h"

#include "KestraVersion.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

using namespace clapRig;

TEST(ClapEntryTest, OneFactoryWithKestraAsItsOnlyPlugin) {
    auto module = loadModule();
    ASSERT_TRUE(module);
    EXPECT_TRUE(clap::isCompatible(module->entry().version));
    EXPECT_EQ(module->entry().getFactory("clap.no-such-factory"), nullptr);
    ASSERT_EQ(module->pluginCount(), 1u);
    EXPECT_EQ(module->descriptor(1), nullptr);

    const clap::PluginDescriptor* d = module->descriptor(0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(clap::isCompatible(d->version));
    EXPECT_STREQ(d->id, kPluginId);
    EXPECT_STREQ(d->name, "Kestra");
    EXPECT_STREQ(d->vendor, "QNFS");
    EXPECT_STREQ(d->versionText, kVersionText);
    std::set<std::string> features;
    for (const char* const* f = d->features; f && *f; ++f)
        features.insert(*f);
    EXPECT_EQ(features, (std::set<std::string>{"audio-effect", "stereo"}));

    ClapHost host;
    const clap::PluginFactory& factory = module->factory();
    EXPECT_EQ(factory.createPlugin(&factory, host.record(), "com.qnfs.other"), nullptr);
    EXPECT_EQ(factory.createPlugin(&factory, nullptr, kPluginId), nullptr);
}

TEST(ClapEntryTest, InstancesOutliveANestedInitAndDeinit) {
    auto module = loadModule();
    ASSERT_TRUE(module);
    const clap::PluginEntry& entry = module->entry();
    ASSERT_TRUE(entry.init(KESTRA_CLAP_PATH));
    entry.deinit();
    ClapHost host;
    auto instance = createInstance(*module, host);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->paramCount(), kParameters);
}

class ClapPluginTest : public ClapFixture {};

TEST_F(ClapPluginTest, OffersEveryExtensionItNeedsAndNothingUnknown) {
    EXPECT_NE(instance->audioPorts, nullptr);
    EXPECT_NE(instance->notePorts, nullptr);
    EXPECT_NE(instance->params, nullptr);
    EXPECT_NE(instance->state, nullptr);
    EXPECT_NE(instance->gui, nullptr);
    EXPECT_NE(instance->timerSupport, nullptr);
    EXPECT_NE(instance->latency, nullptr);
    EXPECT_NE(instance->tail, nullptr);
    const clap::Plugin* p = instance->plugin();
    EXPECT_EQ(p->extension(p, "clap.no-such-extension"), nullptr);
    EXPECT_EQ(p->extension(p, "clap.params.draft"), nullptr);
}

TEST_F(ClapPluginTest, OneStereoInputAndOutputThatMayShareBuffers) {
    const clap::Plugin* p = instance->plugin();
    for (bool input : {true, false}) {
        ASSERT_EQ(instance->audioPorts->count(p, input), 1u);
        clap::AudioPortInfo info{};
        ASSERT_TRUE(instance->audioPorts->get(p, 0, input, &info));
        EXPECT_EQ(info.channelCount, 2u);
        EXPECT_TRUE(info.flags & clap::kAudioPortIsMain);
        EXPECT_STREQ(info.portType, "stereo");
        EXPECT_EQ(info.inPlacePair, info.id);
        EXPECT_FALSE(instance->audioPorts->get(p, 1, input, &info));
    }
}

TEST_F(ClapPluginTest, OneNoteInputForClapNotesAndMidi) {
    const clap::Plugin* p = instance->plugin();
    EXPECT_EQ(instance->notePorts->count(p, false), 0u);
    ASSERT_EQ(instance->notePorts->count(p, true), 1u);
    clap::NotePortInfo info{};
    ASSERT_TRUE(instance->notePorts->get(p, 0, true, &info));
    EXPECT_EQ(info.supportedDialects, clap::kNoteDialectClap | clap::kNoteDialectMidi);
    EXPECT_TRUE(info.preferredDialect & info.supportedDialects);
    EXPECT_FALSE(instance->notePorts->get(p, 0, false, &info));
}

TEST_F(ClapPluginTest, NoLatencyAndNoTail) {
    startAt();
    const clap::Plugin* p = instance->plugin();
    EXPECT_EQ(instance->latency->get(p), 0u);
    EXPECT_EQ(instance->tail->get(p), 0u);
}

struct ParameterCase {
    const char* name;
    bool stepped;
    bool menu;
    double maximum;
    bool spare; // hidden, read-only, no automation lane
};

TEST_F(ClapPluginTest, TenParametersWithTheirNamesStepsAndFlags) {
    const ParameterCase cases[kParameters] = {
        {"Mode", true, true, 2, false},     {"Pad", false, false, 1, false},
        {"Spare1", false, false, 1, true},  {"Position", false, false, 1, false},
        {"Cutoff", false, false, 1, false}, {"Repeat", true, false, 1, false},
        {"Reverse", true, false, 1, false}, {"Filter", true, true, 2, false},
        {"Spare2", false, false, 1, true},  {"Resonance", false, false, 1, false},
    };
    ASSERT_EQ(instance->paramCount(), kParameters);
    for (uint32_t i = 0; i < kParameters; ++i) {
        clap::ParamInfo info{};
        ASSERT_TRUE(instance->paramInfo(i, &info)) << i;
        EXPECT_EQ(info.id, i);
        EXPECT_STREQ(info.name, cases[i].name);
        EXPECT_EQ(bool(info.flags & clap::kParamIsAutomatable), !cases[i].spare) << i;
        EXPECT_EQ(bool(info.flags & clap::kParamIsHidden), cases[i].spare) << i;
        EXPECT_EQ(bool(info.flags & clap::kParamIsReadonly), cases[i].spare) << i;
        EXPECT_EQ(bool(info.flags & clap::kParamIsStepped), cases[i].stepped) << i;
        EXPECT_EQ(bool(info.flags & clap::kParamIsEnum), cases[i].menu) << i;
        EXPECT_EQ(info.minValue, 0.0);
        EXPECT_EQ(info.maxValue, cases[i].maximum) << i;
        EXPECT_EQ(info.defaultValue, 0.0);
        EXPECT_EQ(value(i), 0.0) << "a fresh instance holds program 0, all zero";
    }
    clap::ParamInfo info{};
    EXPECT_FALSE(instance->paramInfo(kParameters, &info));
    double v = 0;
    EXPECT_FALSE(instance->paramValue(kParameters, &v));
}

struct TextCase {
    clap::Id id;
    double value;
    const char* text;
};

TEST_F(ClapPluginTest, DisplayTextsAndTheirWayBack) {
    const TextCase cases[] = {
        {kMode, 0, "Beats"},          {kMode, 1, "Fine"},       {kMode, 2, "Pitched"},
        {kFilter, 0, "Off"},          {kFilter, 1, "Low-pass"}, {kFilter, 2, "High-pass"},
        {kRepeat, 0, "Off"},          {kRepeat, 1, "On"},       {kReverse, 1, "On"},
        {kPosition, 0.25, "0.25000"}, {kCutoff, 1, "1.00000"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(instance->paramText(c.id, c.value), c.text) << c.id << " " << c.value;
        double back = -1;
        ASSERT_TRUE(instance->params->textToValue(instance->plugin(), c.id, c.text, &back))
            << c.text;
        EXPECT_EQ(back, c.value) << c.text;
    }
    double v = 0;
    EXPECT_FALSE(instance->params->textToValue(instance->plugin(), kMode, "Sideways", &v));
    EXPECT_FALSE(instance->params->textToValue(instance->plugin(), kPosition, "0.5 dB", &v));
    EXPECT_FALSE(instance->params->textToValue(instance->plugin(), 10, "1", &v));
    // A stepped value is truncated, then clamped: 1.9 is entry 1, 7 the last entry.
    EXPECT_EQ(instance->paramText(kMode, 1.9), "Fine");
    EXPECT_EQ(instance->paramText(kMode, 7), "Pitched");
}

// The VST 2 menus: entry k of Mode and Filter is the value k / 128 in the instance, the
// switches are 0 and 1. The bank's program 0 record shows what the instance holds.
TEST_F(ClapPluginTest, SteppedValuesMapToTheSameInternalValuesAsTheVst2Menus) {
    setThroughFlush({{kMode, 2}, {kFilter, 1}, {kRepeat, 1}, {kPosition, 0.375}, {kReverse, 0.7}});
    const std::vector<uint8_t> bytes = state();
    ASSERT_EQ(bytes.size(), kHeaderBytes + kBankBytes);
    float values[kParameters];
    std::memcpy(values, bytes.data() + kHeaderBytes + kValuesOffset, sizeof values);
    EXPECT_EQ(values[kMode], 2.0f / 128.0f);
    EXPECT_EQ(values[kFilter], 1.0f / 128.0f);
    EXPECT_EQ(values[kRepeat], 1.0f);
    EXPECT_EQ(values[kReverse], 0.0f) << "0.7 truncates to off";
    EXPECT_EQ(values[kPosition], 0.375f);
    EXPECT_EQ(value(kMode), 2.0);
    EXPECT_EQ(value(kFilter), 1.0);
    EXPECT_EQ(value(kRepeat), 1.0);
    EXPECT_EQ(value(kPosition), 0.375);
}

TEST_F(ClapPluginTest, FlushWorksWhileActiveButNotProcessing) {
    ASSERT_TRUE(instance->activate(48000.0, 1, 512));
    setThroughFlush({{kCutoff, 0.5}, {kMode, 1}, {42, 1.0}});
    EXPECT_EQ(value(kCutoff), 0.5);
    EXPECT_EQ(value(kMode), 1.0);
}

// A note through either dialect starts the repeat exactly at its sample and its note-off ends it
// exactly at its sample; the two dialects give the same output bit for bit.
TEST_F(ClapPluginTest, NotesTakeEffectAtTheirSampleInBothDialects) {
    std::vector<float> outputs[2];
    for (int dialect = 0; dialect < 2; ++dialect) {
        auto other = createInstance(*module, host);
        ASSERT_TRUE(other);
        ASSERT_TRUE(other->activate(44100.0, 1, 512));
        ASSERT_TRUE(other->startProcessing());
        Stream stream(*other);
        ClapEventList none;
        for (int b = 0; b < 90; ++b) // two seconds and more of audio in the rings
            stream.block(512, none);
        const int64_t on = stream.time + 300;
        ClapEventList events;
        if (dialect == 0)
            events.note(300, clap::kEventNoteOn, 50, 0.8);
        else
            events.midi(300, 0x90, 50, 100);
        stream.block(512, events);
        events.clear();
        if (dialect == 0)
            events.note(100, clap::kEventNoteOff, 50, 0.0);
        else
            events.midi(100, 0x80, 50, 0);
        const int64_t off = stream.time + 100;
        stream.block(512, events);
        for (int64_t t = on - 300; t < on; ++t)
            ASSERT_TRUE(stream.dryAt(t)) << t;
        EXPECT_FALSE(stream.dryAt(on));
        for (int64_t t = on; t < off; ++t)
            ASSERT_NE(stream.outputLeft[std::size_t(t)], inputAt(t, 0)) << t;
        for (int64_t t = off; t < stream.time; ++t)
            ASSERT_TRUE(stream.dryAt(t)) << t;
        outputs[dialect] = stream.outputLeft;
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

// Notes that name no key or another port play nothing; a note-off for any key (-1) ends a
// repeat like any note-off.
TEST_F(ClapPluginTest, NotesOutsideTheKeysOrPortsPlayNothing) {
    startAt();
    Stream stream(*instance);
    ClapEventList events;
    for (int b = 0; b < 90; ++b)
        stream.block(512, events);
    struct Foreign {
        int16_t key;
        int16_t port;
    };
    for (const Foreign& note : {Foreign{200, 0}, Foreign{-1, 0}, Foreign{50, 1}, Foreign{50, -7}}) {
        events.clear();
        ClapEvent event{};
        event.note = {{sizeof(clap::NoteEvent), 0, clap::kCoreEventSpace, clap::kEventNoteOn, 0},
                      -1,
                      note.port,
                      0,
                      note.key,
                      1.0};
        events.add(event);
        const int64_t start = stream.time;
        stream.block(512, events);
        for (int64_t t = start; t < stream.time; ++t)
            ASSERT_TRUE(stream.dryAt(t)) << note.key << " " << note.port << " " << t;
    }
    events.clear();
    events.note(0, clap::kEventNoteOn, 50, 1.0);
    stream.block(512, events);
    EXPECT_FALSE(stream.dryAt(stream.time - 1));
    events.clear();
    events.note(10, clap::kEventNoteOff, -1, 0.0);
    const int64_t off = stream.time + 10;
    stream.block(512, events);
    for (int64_t t = off; t < stream.time; ++t)
        ASSERT_TRUE(stream.dryAt(t)) << t;
}

TEST_F(ClapPluginTest, ControllersResetAtTheirSample) {
    for (uint8_t controller : {uint8_t(123), uint8_t(126)}) {
        startAt();
        Stream stream(*instance);
        ClapEventList events;
        for (int b = 0; b < 90; ++b)
            stream.block(512, events);
        events.midi(0, 0x90, 49, 100);
        stream.block(512, events);
        events.clear();
        events.midi(200, 0xB0, controller, 0);
        const int64_t reset = stream.time + 200;
        stream.block(512, events);
        EXPECT_FALSE(stream.dryAt(reset - 1)) << int(controller);
        for (int64_t t = reset; t < stream.time; ++t)
            ASSERT_TRUE(stream.dryAt(t)) << int(controller) << " " << t;
        instance->stopProcessing();
        instance->deactivate();
    }
}

// The repeat switch set by a parameter event at sample 100 repeats from sample 100 on; the same
// change at the start of a block that begins at sample 100 gives the same output bit for bit.
TEST_F(ClapPluginTest, ParameterEventsTakeEffectAtTheirSample) {
    std::vector<float> outputs[2];
    for (int split = 0; split < 2; ++split) {
        auto other = createInstance(*module, host);
        ASSERT_TRUE(other);
        ASSERT_TRUE(other->activate(44100.0, 1, 512));
        ASSERT_TRUE(other->startProcessing());
        Stream stream(*other);
        ClapEventList events;
        for (int b = 0; b < 90; ++b)
            stream.block(512, events);
        const int64_t change = stream.time + 100;
        if (split) {
            stream.block(100, events);
            events.param(0, kRepeat, 1.0);
            stream.block(412, events);
        } else {
            events.param(100, kRepeat, 1.0);
            stream.block(512, events);
        }
        for (int64_t t = change - 100; t < change; ++t)
            ASSERT_TRUE(stream.dryAt(t)) << t;
        EXPECT_FALSE(stream.dryAt(change));
        outputs[split] = stream.outputLeft;
        EXPECT_EQ(value(kRepeat), 0.0) << "the other instance is untouched";
        double repeat = 0;
        ASSERT_TRUE(other->paramValue(kRepeat, &repeat));
        EXPECT_EQ(repeat, 1.0);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

// More events in one block than the instance queues at once: every note still reaches the
// engine at its sample (the last note-off ends the repeat exactly there).
TEST_F(ClapPluginTest, BlocksWithManyEventsLoseNone) {
    startAt();
    Stream stream(*instance);
    ClapEventList events;
    for (int b = 0; b < 90; ++b)
        stream.block(4096, events);
    for (uint32_t i = 0; i < 300; ++i) {
        events.note(10 * i, clap::kEventNoteOn, 50, 1.0);
        events.note(10 * i + 5, clap::kEventNoteOff, 50, 0.0);
    }
    const int64_t start = stream.time;
    stream.block(4096, events);
    const int64_t lastOff = start + 10 * 299 + 5;
    EXPECT_FALSE(stream.dryAt(lastOff - 1));
    for (int64_t t = lastOff; t < stream.time; ++t)
        ASSERT_TRUE(stream.dryAt(t)) << t;
}

// Beat mode slices follow the transport's tempo: a one-beat repeat plays a slice of 22050
// samples at 120 beats per minute and 44100 Hz, of 44100 samples at 60.
TEST_F(ClapPluginTest, TempoComesFromTheTransport) {
    const std::pair<double, int64_t> cases[] = {{120.0, 22050}, {60.0, 44100}};
    for (const auto& [tempo, slice] : cases) {
        auto other = createInstance(*module, host);
        ASSERT_TRUE(other);
        ASSERT_TRUE(other->activate(44100.0, 1, 512));
        ASSERT_TRUE(other->startProcessing());
        Stream stream(*other);
        const clap::TransportEvent transport = ClapInstance::transportAt(tempo);
        ClapEventList events;
        for (int b = 0; b < 400; ++b)
            stream.block(512, events, &transport);
        const int64_t on = stream.time;
        events.note(0, clap::kEventNoteOn, 50, 1.0); // one beat in mode 0
        stream.block(512, events, &transport);
        events.clear();
        while (stream.time < on + 3 * slice + 1024)
            stream.block(512, events, &transport);
        // After its first pass the repeat is periodic with the slice length, and not with half.
        const std::vector<float>& out = stream.outputLeft;
        int samePeriod = 0, sameHalf = 0;
        for (int64_t t = on + slice; t < on + 2 * slice; ++t) {
            samePeriod += out[std::size_t(t)] == out[std::size_t(t + slice)];
            sameHalf += out[std::size_t(t)] == out[std::size_t(t + slice / 2)];
        }
        EXPECT_EQ(samePeriod, slice) << tempo;
        EXPECT_LT(sameHalf, slice / 2) << tempo;
    }
}

} // namespace

// SPDX-License-Identifier: MIT
// The contract every format keeps, one table of cases run through each format's host harness on
// its built module (see FormatAdapter.h). Each behaviour is one parameterised test over the
// formats; its rows are the cases. A behaviour a format cannot express reports itself skipped
// with the format's reason.
//
// The sound is checked sample by sample: a known signal goes in, and a repeat of note 50 (mode
// Beats, 120 beats per minute, 44100 Hz) plays the beat recorded just before it, so the output is
// the input 22050 samples late from the event's sample on, and the input itself when dry.
#include "tests/contract/FormatAdapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace contract {
namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kLastFrame = kBlock - 1;
constexpr int64_t kOneBeat = 22050;
constexpr int kRecordBlocks = 44; // more than a beat recorded before any repeat
constexpr int32_t kNote = 50;     // one beat in mode Beats
constexpr int32_t kAllNotesOff = 123;

// Values in each space: internal (VST 2), plain (CLAP, LV2), normalised (VST 3).
constexpr HostValue kOff{0, 0, 0};
constexpr HostValue kOn{1, 1, 1};
constexpr HostValue kEntry1{1.0 / 128, 1, 0.5};
constexpr HostValue kEntry2{2.0 / 128, 2, 1};
// The slice of note 50, one beat, as the switch repeat reads it from Position.
constexpr HostValue kOneBeatPosition{2.0f / 6, 2.0f / 6, 2.0f / 6};

void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// A signal without repeats over the capture length, different on each channel.
float signalAt(int64_t t, int channel) {
    const float value = static_cast<float>((t * 7919) % 10007) / 10007.0f - 0.5f;
    return channel == 0 ? value : -0.5f * value;
}

// Feeds the signal through an instance block by block and keeps what it heard (silence where the
// input was missing) and what came out.
class Listener {
public:
    explicit Listener(Instance& instance) : instance(instance) {}

    void block(std::vector<Event> events = {}, Input input = Input::Connected) {
        std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock, 9.0f), outR(kBlock, 9.0f);
        for (int32_t i = 0; i < kBlock; ++i) {
            inL[i] = signalAt(time + i, 0);
            inR[i] = signalAt(time + i, 1);
        }
        const float* inputs[2] = {inL.data(), inR.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        instance.process(input == Input::Connected ? inputs : nullptr, outputs, kBlock, events,
                         input);
        for (int32_t i = 0; i < kBlock; ++i) {
            heard[0].push_back(input == Input::Connected ? inL[i] : 0.0f);
            heard[1].push_back(input == Input::Connected ? inR[i] : 0.0f);
        }
        out[0].insert(out[0].end(), outL.begin(), outL.end());
        out[1].insert(out[1].end(), outR.begin(), outR.end());
        time += kBlock;
    }
    void blocks(int count) {
        for (int i = 0; i < count; ++i)
            block();
    }

    // The first sample in [from, to) whose output is not what was heard `delay` samples before
    // (0: dry), or -1 when every one is.
    int64_t firstMismatch(int64_t from, int64_t to, int64_t delay) const {
        for (int64_t t = from; t < std::min(to, time); ++t) {
            const auto i = static_cast<std::size_t>(t);
            const auto d = static_cast<std::size_t>(t - delay);
            if (out[0][i] != heard[0][d] || out[1][i] != heard[1][d])
                return t;
        }
        return -1;
    }
    // The block just played starts here.
    int64_t lastBlock() const { return time - kBlock; }

    int64_t time = 0;

private:
    Instance& instance;
    std::vector<float> heard[2], out[2];
};

struct FormatMaker {
    const char* name;
    std::unique_ptr<Format> (*make)();
};

void PrintTo(const FormatMaker& maker, std::ostream* out) {
    *out << maker.name;
}

// Every format the suite runs in; LV2 is built on Linux only.
const FormatMaker kFormats[] = {
    {"Vst2", vst2Format},
    {"Clap", clapFormat},
    {"Vst3", vst3Format},
#ifdef KESTRA_CONTRACT_LV2
    {"Lv2", lv2Format},
#endif
};

#define REQUIRE_ABILITY(ability)                                                                   \
    do {                                                                                           \
        const std::string why = format->lacks(ability);                                            \
        if (!why.empty())                                                                          \
            GTEST_SKIP() << format->name() << " cannot express this: " << why;                     \
    } while (0)

class Contract : public ::testing::TestWithParam<FormatMaker> {
protected:
    void SetUp() override {
        setEnvironment("KESTRA_GUI_SNAPSHOT", "");
        format = GetParam().make();
        ASSERT_TRUE(format);
        instance = fresh();
        ASSERT_TRUE(instance);
    }
    void TearDown() override { setEnvironment("KESTRA_GUI_SNAPSHOT", ""); }

    std::unique_ptr<Instance> fresh() {
        auto made = format->create();
        EXPECT_TRUE(made) << format->name() << " made no instance";
        return made;
    }
    double in(const HostValue& value) const { return value.in(format->valueSpace()); }
    // The text a host of this format shows, in the room it gives.
    std::string shown(const char* full, const char* in8Bytes) const {
        return format->textCapacity() <= 8 && in8Bytes ? in8Bytes : full;
    }
    // A started instance with more than a beat of the signal recorded.
    void record(Listener& listener) {
        instance->start(kBlock);
        listener.blocks(kRecordBlocks);
    }

    std::unique_ptr<Format> format;
    std::unique_ptr<Instance> instance;
};

// --- Parameters ---------------------------------------------------------------------------

// A menu's entries by name: every format's hosts show them.
TEST_P(Contract, MenuEntriesShowTheirNames) {
    const struct {
        int32_t index;
        HostValue value;
        const char* text;
        const char* in8Bytes; // VST 2 hosts give 8 bytes; null: the same text
    } cases[] = {
        {kMode, kOff, "Beats", nullptr},
        {kMode, kEntry1, "Fine", nullptr},
        {kMode, kEntry2, "Pitched", nullptr},
        {kFilter, kOff, "Off", nullptr},
        {kFilter, kEntry1, "Low-pass", "Lo-pass"},
        {kFilter, kEntry2, "High-pass", "Hi-pass"},
        // A host's six decimals of 1/128: still entry 1 where the host value is the engine's.
        {kFilter, {0.007812, 1, 0.5}, "Low-pass", "Lo-pass"},
        {kMode, {0.007812, 1, 0.5}, "Fine", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " at " << in(c.value));
        EXPECT_EQ(instance->text(c.index, in(c.value)), shown(c.text, c.in8Bytes));
    }
}

// The plug-in's own text for switches and numbers.
TEST_P(Contract, ValuesShowTheirText) {
    REQUIRE_ABILITY(Ability::ValueText);
    const struct {
        int32_t index;
        HostValue value;
        const char* text;
    } cases[] = {
        {kRepeat, kOn, "On"},
        {kRepeat, kOff, "Off"},
        {kReverse, kOn, "On"},
        {kPosition, {0.25, 0.25, 0.25}, "0.25000"},
        {kResonance, {1, 1, 1}, "1.00000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " at " << in(c.value));
        EXPECT_EQ(instance->text(c.index, in(c.value)), c.text);
    }
}

TEST_P(Contract, TextsReadAsValues) {
    REQUIRE_ABILITY(Ability::TextToValue);
    const struct {
        int32_t index;
        const char* text;
        std::optional<HostValue> value; // none: refused
        const char* shows;              // the text of the value read
    } cases[] = {
        {kPosition, "0.5", HostValue{0.5, 0.5, 0.5}, "0.50000"},
        {kPosition, " 0.25 ", HostValue{0.25, 0.25, 0.25}, "0.25000"},
        {kPosition, "0.5abc", std::nullopt, nullptr},
        {kPosition, "", std::nullopt, nullptr},
        {kRepeat, "on", kOn, "On"},
        {kRepeat, "OFF", kOff, "Off"},
        {kRepeat, "On", kOn, "On"},
        {kRepeat, "1", kOn, "On"},
        {kRepeat, "2", std::nullopt, nullptr},
        {kFilter, "low-pass", kEntry1, "Low-pass"},
        {kFilter, "LOW-PASS", kEntry1, "Low-pass"},
        {kFilter, "High-pass", kEntry2, "High-pass"},
        {kFilter, "1", kEntry1, "Low-pass"},
        {kMode, "2", kEntry2, "Pitched"},
        {kMode, "3", std::nullopt, nullptr},
        {kMode, "fine", kEntry1, "Fine"},
        {kMode, "Bandpass", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "parameter " << c.index << " reading \"" << c.text << "\"");
        const std::optional<double> read = instance->read(c.index, c.text);
        ASSERT_EQ(read.has_value(), c.value.has_value());
        if (!read)
            continue;
        EXPECT_NEAR(*read, in(*c.value), 1e-6);
        EXPECT_EQ(instance->text(c.index, *read), c.shows);
    }
}

TEST_P(Contract, StepsAndFlags) {
    REQUIRE_ABILITY(Ability::StepsAndFlags);
    constexpr ParameterFlags kLane{true, false, false};
    constexpr ParameterFlags kSpare{false, true, true}; // hidden, read-only, no automation lane
    const struct {
        int32_t index;
        int32_t steps;
        ParameterFlags flags;
    } cases[] = {
        {kMode, 2, kLane},    {kPad, 0, kLane},       {kSpare1, 0, kSpare}, {kPosition, 0, kLane},
        {kCutoff, 0, kLane},  {kRepeat, 1, kLane},    {kReverse, 1, kLane}, {kFilter, 2, kLane},
        {kSpare2, 0, kSpare}, {kResonance, 0, kLane},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index);
        EXPECT_EQ(instance->stepCount(c.index), c.steps);
        const ParameterFlags flags = instance->flags(c.index);
        EXPECT_EQ(flags.automatable, c.flags.automatable);
        EXPECT_EQ(flags.hidden, c.flags.hidden);
        EXPECT_EQ(flags.readOnly, c.flags.readOnly);
    }
}

// A host value between a menu's steps is the entry the engine plays, in the value read back
// and in the text.
TEST_P(Contract, MenuValuesBetweenStepsRound) {
    const struct {
        int32_t index;
        HostValue set;
        HostValue reads;
        const char* text;
        const char* in8Bytes;
    } cases[] = {
        {kFilter, {0.007812, 0.6, 0.3}, {0.007812, 1, 0.5}, "Low-pass", "Lo-pass"},
        {kFilter, {0.015624, 1.5, 0.75}, {0.015624, 2, 1}, "High-pass", "Hi-pass"},
        {kMode, {0.007812, 1.4, 0.7}, {0.007812, 1, 0.5}, "Fine", nullptr},
        {kMode, {0.0078, 0.49, 0.24}, {0.0078, 0, 0}, "Beats", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " set to " << in(c.set));
        instance->setValue(c.index, in(c.set));
        EXPECT_NEAR(instance->value(c.index), in(c.reads), 1e-6);
        EXPECT_EQ(instance->text(c.index, instance->value(c.index)), shown(c.text, c.in8Bytes));
    }
}

TEST_P(Contract, SwitchValuesBetweenStepsGoToTheNearerPosition) {
    REQUIRE_ABILITY(Ability::SwitchBetween);
    const struct {
        double set;
        double reads;
        const char* text;
    } cases[] = {{0.7, 1, "On"}, {0.3, 0, "Off"}, {0.5, 1, "On"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "switch set to " << c.set);
        EXPECT_EQ(instance->text(kRepeat, c.set), c.text);
        instance->setValue(kRepeat, c.set);
        EXPECT_EQ(instance->value(kRepeat), c.reads);
        EXPECT_EQ(instance->text(kRepeat, instance->value(kRepeat)), c.text);
    }
}

// --- State ----------------------------------------------------------------------------------

// A VST 2 bank (the built VST 2 module's) whose current program holds the host-rounded 1/128
// in both menus loads in every format as entry 1.
TEST_P(Contract, RoundedMenuValuesInABankAreEntryOne) {
    std::vector<uint8_t> bank;
    {
        auto reference = vst2Format();
        auto vst2 = reference->create();
        ASSERT_TRUE(vst2);
        vst2->setValue(kMode, 0.007812);
        vst2->setValue(kFilter, 0.007812);
        bank = vst2->state();
    }
    ASSERT_FALSE(bank.empty());
    ASSERT_TRUE(instance->load(bank));
    EXPECT_NEAR(instance->value(kFilter), in({0.007812, 1, 0.5}), 1e-6);
    EXPECT_NEAR(instance->value(kMode), in({0.007812, 1, 0.5}), 1e-6);
    EXPECT_EQ(instance->text(kFilter, instance->value(kFilter)), shown("Low-pass", "Lo-pass"));
    EXPECT_EQ(instance->text(kMode, instance->value(kMode)), "Fine");
}

TEST_P(Contract, StateKeepsTheEdits) {
    instance->setValue(kPosition, in({0.25, 0.25, 0.25}));
    instance->setValue(kFilter, in(kEntry2));
    instance->setValue(kRepeat, in(kOn));
    const std::vector<uint8_t> saved = instance->state();
    ASSERT_FALSE(saved.empty());
    auto reopened = fresh();
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->load(saved));
    EXPECT_NEAR(reopened->value(kPosition), in({0.25, 0.25, 0.25}), 1e-6);
    EXPECT_NEAR(reopened->value(kFilter), in(kEntry2), 1e-6);
    EXPECT_EQ(reopened->value(kRepeat), in(kOn));
    EXPECT_EQ(reopened->state(), saved) << "a reopened instance saves what it loaded";
}

TEST_P(Contract, StateKeepsTheEditsOfEveryProgram) {
    REQUIRE_ABILITY(Ability::Programs);
    instance->selectProgram(5);
    instance->setValue(kCutoff, in({0.5, 0.5, 0.5}));
    instance->selectProgram(3);
    instance->setValue(kPosition, in({0.25, 0.25, 0.25}));
    const std::vector<uint8_t> saved = instance->state();
    auto reopened = fresh();
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->load(saved));
    reopened->selectProgram(5);
    EXPECT_NEAR(reopened->value(kCutoff), in({0.5, 0.5, 0.5}), 1e-6);
    reopened->selectProgram(3);
    EXPECT_NEAR(reopened->value(kPosition), in({0.25, 0.25, 0.25}), 1e-6);
    EXPECT_EQ(reopened->value(kRepeat), in(kOff)) << "a factory program keeps the switch off";
}

TEST_P(Contract, StateKeepsTheCurrentProgram) {
    REQUIRE_ABILITY(Ability::StateWithProgram);
    instance->selectProgram(3);
    instance->setValue(kPosition, in({0.25, 0.25, 0.25}));
    const std::vector<uint8_t> saved = instance->state();
    auto reopened = fresh();
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->load(saved));
    EXPECT_EQ(reopened->program(), 3);
    EXPECT_NEAR(reopened->value(kPosition), in({0.25, 0.25, 0.25}), 1e-6);
    EXPECT_EQ(reopened->value(kRepeat), in(kOff)) << "a factory program keeps the switch off";
}

TEST_P(Contract, RefusedStatesChangeNothing) {
    instance->setValue(kPosition, in({0.25, 0.25, 0.25}));
    const std::vector<uint8_t> saved = instance->state();
    ASSERT_GT(saved.size(), 16u);
    std::vector<uint8_t> longer = saved;
    longer.push_back(0);
    // A file of another kind: a wave file's header and a second of silence.
    std::vector<uint8_t> foreign(44 + 88200, 0);
    for (std::size_t i = 0; i < 4; ++i)
        foreign[i] = static_cast<uint8_t>("RIFF"[i]);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"one byte short", {saved.begin(), saved.end() - 1}},
        {"one byte long", longer},
        {"another kind of file", foreign},
        {"empty", {}},
    };
    auto other = fresh();
    ASSERT_TRUE(other);
    other->setValue(kPosition, in({0.75, 0.75, 0.75}));
    const std::vector<uint8_t> before = other->state();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(other->load(c.bytes));
        EXPECT_NEAR(other->value(kPosition), in({0.75, 0.75, 0.75}), 1e-6);
        EXPECT_EQ(other->state(), before);
    }
    EXPECT_TRUE(other->load(saved));
    EXPECT_NEAR(other->value(kPosition), in({0.25, 0.25, 0.25}), 1e-6);
}

// --- Events ---------------------------------------------------------------------------------

// Each event acts at its own sample, at the first and at the last frame of a block.
TEST_P(Contract, NotesAndControllersActAtTheBlockEdges) {
    for (const int32_t frame : {0, kLastFrame}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        instance = fresh();
        ASSERT_TRUE(instance);
        Listener listener(*instance);
        record(listener);

        listener.block({Event::noteOn(frame, kNote)});
        const int64_t on = listener.lastBlock() + frame;
        listener.block();
        EXPECT_EQ(listener.firstMismatch(0, on, 0), -1) << "dry before the note-on";
        EXPECT_EQ(listener.firstMismatch(on, listener.time, kOneBeat), -1) << "the note repeats";

        listener.block({Event::noteOff(frame, kNote)});
        const int64_t off = listener.lastBlock() + frame;
        listener.block();
        EXPECT_EQ(listener.firstMismatch(on, off, kOneBeat), -1) << "repeats up to the note-off";
        EXPECT_EQ(listener.firstMismatch(off, listener.time, 0), -1) << "dry from the note-off";

        listener.block({Event::noteOn(0, kNote)});
        const int64_t again = listener.lastBlock();
        listener.block({Event::controller(frame, kAllNotesOff, 0)});
        const int64_t reset = listener.lastBlock() + frame;
        listener.block();
        EXPECT_EQ(listener.firstMismatch(again, reset, kOneBeat), -1) << "repeats up to 123";
        EXPECT_EQ(listener.firstMismatch(reset, listener.time, 0), -1) << "dry from 123";
    }
}

TEST_P(Contract, ParameterPointsActAtTheBlockEdges) {
    REQUIRE_ABILITY(Ability::ParameterPoints);
    for (const int32_t frame : {0, kLastFrame}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        instance = fresh();
        ASSERT_TRUE(instance);
        instance->setValue(kPosition, in(kOneBeatPosition));
        Listener listener(*instance);
        record(listener);

        listener.block({Event::parameter(frame, kRepeat, in(kOn))});
        const int64_t on = listener.lastBlock() + frame;
        listener.block({Event::parameter(frame, kRepeat, in(kOff))});
        const int64_t off = listener.lastBlock() + frame;
        listener.block();
        EXPECT_EQ(listener.firstMismatch(0, on, 0), -1) << "dry before the switch";
        EXPECT_EQ(listener.firstMismatch(on, off, kOneBeat), -1) << "repeats from the switch";
        EXPECT_EQ(listener.firstMismatch(off, listener.time, 0), -1) << "dry once off";
        EXPECT_EQ(instance->value(kRepeat), in(kOff));
    }
}

// More events than the core's queue holds in a block (128) or at one sample (64): none is lost,
// and the one behind them acts at its sample.
TEST_P(Contract, NoEventIsLostBeyondTheQueue) {
    Listener listener(*instance);
    record(listener);

    std::vector<Event> crowded;
    for (int32_t i = 0; i < 100; ++i) {
        crowded.push_back(Event::noteOn(2 * i, kNote));
        crowded.push_back(Event::noteOff(2 * i + 1, kNote));
    }
    crowded.push_back(Event::noteOn(300, kNote)); // the 201st event of the block
    listener.block(crowded);
    const int64_t on = listener.lastBlock() + 300;
    listener.blocks(2);
    EXPECT_EQ(listener.firstMismatch(on, listener.time, kOneBeat), -1)
        << "the note-on behind 200 events repeats";

    listener.block({Event::noteOff(0, kNote)});
    // The engine counts held notes: 100 strikes and releases at one sample, then the note that
    // repeats, and its release later in the block. At the block's first sample nothing can be
    // rendered before them.
    for (const int32_t frame : {0, 10}) {
        SCOPED_TRACE(testing::Message() << "201 events at frame " << frame);
        std::vector<Event> oneSample;
        for (int32_t i = 0; i < 100; ++i) {
            oneSample.push_back(Event::noteOn(frame, kNote));
            oneSample.push_back(Event::noteOff(frame, kNote));
        }
        oneSample.push_back(Event::noteOn(frame, kNote));
        oneSample.push_back(Event::noteOff(frame + 390, kNote));
        listener.block(oneSample);
        const int64_t again = listener.lastBlock() + frame;
        const int64_t off = again + 390;
        listener.block();
        EXPECT_EQ(listener.firstMismatch(again, off, kOneBeat), -1)
            << "the note-on behind 200 events at one sample repeats";
        EXPECT_EQ(listener.firstMismatch(off, listener.time, 0), -1)
            << "and its note-off ends the repeat";
    }
}

TEST_P(Contract, NoParameterPointIsLostBeyondTheQueue) {
    REQUIRE_ABILITY(Ability::ParameterPoints);
    instance->setValue(kPosition, in(kOneBeatPosition));
    Listener listener(*instance);
    record(listener);

    std::vector<Event> points;
    for (int32_t i = 0; i < 200; ++i)
        points.push_back(Event::parameter(i, kCutoff, i / 199.0));
    listener.block(points);
    EXPECT_EQ(instance->value(kCutoff), 1.0) << "the last of 200 points";

    // At the block's first sample, where nothing can be rendered before them.
    std::vector<Event> oneSample;
    for (int32_t i = 0; i < 200; ++i)
        oneSample.push_back(Event::parameter(0, kCutoff, i / 199.0 / 2));
    oneSample.push_back(Event::parameter(0, kRepeat, in(kOn)));
    listener.block(oneSample);
    const int64_t on = listener.lastBlock();
    listener.block();
    EXPECT_NEAR(instance->value(kCutoff), 0.5, 1e-6);
    EXPECT_EQ(listener.firstMismatch(on, listener.time, kOneBeat), -1)
        << "the switch behind 200 points at one sample repeats";
}

// A note-off for any key or channel releases every held note that matches.
TEST_P(Contract, WildcardNoteOffsReleaseEveryHeldNote) {
    REQUIRE_ABILITY(Ability::WildcardNoteOff);
    const struct {
        int32_t key;
        int32_t channel;
    } cases[] = {{-1, 0}, {kNote, -1}, {-1, -1}};
    Listener listener(*instance);
    record(listener);
    for (const int32_t frame : {0, kLastFrame}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "key " << c.key << " channel " << c.channel << " at frame " << frame);
            // Note 50 struck twice, note 52 once, on channel 0; 52 released on its own.
            listener.block({Event::noteOn(0, kNote), Event::noteOn(0, kNote),
                            Event::noteOn(0, kNote + 2), Event::noteOff(0, kNote + 2)});
            const int64_t on = listener.lastBlock();
            listener.block({Event::anyNoteOff(frame, c.key, c.channel)});
            const int64_t off = listener.lastBlock() + frame;
            listener.block();
            EXPECT_NE(listener.firstMismatch(on, off, 0), -1) << "repeats while held";
            EXPECT_EQ(listener.firstMismatch(off, listener.time, 0), -1) << "dry from the note-off";
            listener.block({Event::controller(0, kAllNotesOff, 0)});
        }
    }
}

// --- Host notices ---------------------------------------------------------------------------

TEST_P(Contract, TheHostHearsOfAProgramChangeWithoutAnEditor) {
    REQUIRE_ABILITY(Ability::ProgramNotice);
    Listener listener(*instance);
    instance->start(kBlock);
    listener.block();
    const int before = instance->valueNotices();
    instance->selectProgram(3);
    EXPECT_EQ(instance->noticesInsideHostCalls(), 0) << "never from inside the host's call";
    listener.block();
    EXPECT_GT(instance->valueNotices(), before) << "after the next block";
    // Program 3, One Beat Repeat: beat divisions, the one-beat row.
    EXPECT_NEAR(instance->value(kPosition), in({1.0 / 3, 1.0 / 3, 1.0 / 3}), 1e-6);

    const int beforeInBlock = instance->valueNotices();
    listener.block({Event::program(0, 5)});
    listener.block();
    EXPECT_EQ(instance->program(), 5);
    EXPECT_GT(instance->valueNotices(), beforeInBlock) << "a change made in a block";
}

// The tail is endless while a repeat sounds, switch or note, and none otherwise.
TEST_P(Contract, TailIsEndlessWhileARepeatSounds) {
    REQUIRE_ABILITY(Ability::Tail);
    Listener listener(*instance);
    record(listener);
    EXPECT_EQ(instance->tail(), 0u);
    instance->setValue(kRepeat, in(kOn));
    listener.block();
    EXPECT_EQ(instance->tail(), Instance::kInfiniteTail) << "switch on";
    instance->setValue(kRepeat, in(kOff));
    listener.block();
    EXPECT_EQ(instance->tail(), 0u) << "switch off";
    listener.block({Event::noteOn(0, kNote)});
    EXPECT_EQ(instance->tail(), Instance::kInfiniteTail) << "note held";
    listener.block({Event::noteOff(0, kNote)});
    EXPECT_EQ(instance->tail(), 0u) << "note released";
}

// The host is told each time the tail changes, by the next pass of its clock at the latest.
TEST_P(Contract, TheHostIsToldWhenTheTailChanges) {
    REQUIRE_ABILITY(Ability::Tail);
    Listener listener(*instance);
    record(listener);
    auto editor = instance->openEditor();
    ASSERT_TRUE(editor);
    const int before = instance->tailNotices();
    instance->setValue(kRepeat, in(kOn));
    listener.block();
    editor->idle();
    const int started = instance->tailNotices();
    EXPECT_GT(started, before) << "the repeat started";
    instance->setValue(kRepeat, in(kOff));
    listener.block();
    editor->idle();
    EXPECT_GT(instance->tailNotices(), started) << "the repeat ended";
}

// --- Buses ----------------------------------------------------------------------------------

// Without input the plug-in hears silence: the output is written, and a repeat replays what was
// recorded before.
TEST_P(Contract, MissingInputIsHeardAsSilence) {
    REQUIRE_ABILITY(Ability::MissingInput);
    const struct {
        Input input;
        const char* what;
    } cases[] = {{Input::NoBus, "no input bus"},
                 {Input::NullBuffers, "no buffer list"},
                 {Input::NullChannels, "null channel buffers"}};
    for (const auto& [input, what] : cases) {
        SCOPED_TRACE(what);
        instance = fresh();
        ASSERT_TRUE(instance);
        Listener listener(*instance);
        record(listener);
        listener.block({}, input);
        EXPECT_EQ(listener.firstMismatch(listener.lastBlock(), listener.time, 0), -1)
            << "silence out, every sample written";
        listener.block({Event::noteOn(0, kNote)}, input);
        const int64_t on = listener.lastBlock();
        listener.block({}, input);
        EXPECT_EQ(listener.firstMismatch(on, listener.time, kOneBeat), -1)
            << "the repeat plays what was recorded";
    }
}

// --- Editors --------------------------------------------------------------------------------

class EditorContract : public Contract {
protected:
    void SetUp() override {
        Contract::SetUp();
        REQUIRE_ABILITY(Ability::Editor);
        folder = std::filesystem::path(KESTRA_TEST_WORK_DIR) / GetParam().name;
        std::filesystem::create_directories(folder);
    }
    // The editor that opens next writes its last picture here when it closes.
    std::string pictureFile(const char* name) {
        const std::filesystem::path file = folder / name;
        std::filesystem::remove(file);
        setEnvironment("KESTRA_GUI_SNAPSHOT", file.string());
        return file.string();
    }
    static std::vector<char> picture(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // What a fresh editor of this instance shows.
    std::vector<char> freshPicture(Instance& of, const char* name) {
        const std::string file = pictureFile(name);
        of.openEditor().reset();
        return picture(file);
    }

    std::filesystem::path folder;
};

// Two instances' editors at once: closing the first leaves the second showing its instance.
TEST_P(EditorContract, EditorsOfTwoInstancesLiveApart) {
    auto second = fresh();
    ASSERT_TRUE(second);
    const std::string firstFile = pictureFile("first.png");
    auto firstEditor = instance->openEditor();
    const std::string secondFile = pictureFile("second.png");
    auto secondEditor = second->openEditor();
    setEnvironment("KESTRA_GUI_SNAPSHOT", "");
    ASSERT_TRUE(firstEditor);
    ASSERT_TRUE(secondEditor);

    firstEditor.reset();
    second->setValue(kReverse, in(kOn));
    secondEditor->idle();
    secondEditor.reset();

    const std::vector<char> shown = picture(secondFile);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown, freshPicture(*second, "second-fresh.png"));
    EXPECT_NE(shown, picture(firstFile)) << "the second shows its own Reverse";
}

// A second editor of one instance is either refused or lives beside the first; the first keeps
// showing the instance whichever closes first.
TEST_P(EditorContract, ASecondEditorOfOneInstanceLeavesTheFirstWhole) {
    REQUIRE_ABILITY(Ability::SecondEditor);
    const std::string firstFile = pictureFile("first.png");
    auto firstEditor = instance->openEditor();
    const std::string secondFile = pictureFile("second.png");
    auto secondEditor = instance->openSecondEditor();
    setEnvironment("KESTRA_GUI_SNAPSHOT", "");
    ASSERT_TRUE(firstEditor);

    const bool hadSecond = secondEditor != nullptr;
    instance->setValue(kReverse, in(kOn));
    firstEditor->idle();
    if (secondEditor)
        secondEditor->idle();
    firstEditor.reset();
    if (secondEditor) {
        secondEditor->idle();
        secondEditor.reset();
    }
    const std::vector<char> expected = freshPicture(*instance, "fresh.png");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(picture(firstFile), expected) << "the first editor";
    if (hadSecond) {
        EXPECT_EQ(picture(secondFile), expected) << "the second editor";
    }
}

std::string formatName(const testing::TestParamInfo<FormatMaker>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Formats, Contract, testing::ValuesIn(kFormats), formatName);
INSTANTIATE_TEST_SUITE_P(Formats, EditorContract, testing::ValuesIn(kFormats), formatName);

} // namespace
} // namespace contract

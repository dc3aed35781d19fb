// SPDX-License-Identifier: MIT
// The calls real hosts make on Kestra's VST 3 bundle, through the project's harness: a program
// chosen while the host holds its own lock, states saved on a program other than the first,
// blocks with more events than the core's queue holds, the tail of a repeat, blocks without
// input buffers, program changes made during processing, and the parameters' flags.
#include "tests/vst3/Vst3Rig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vst3rig;
using rig::Random;
using rig::StereoBuffers;

#ifdef _WIN32
constexpr const char* kPlatformType = "HWND";
#else
constexpr const char* kPlatformType = "X11EmbedWindowID";
#endif

constexpr int32_t kFrames = 512;
constexpr int32_t kLowPassBeat = 10; // the factory program Ardour's preset menu offers
constexpr ParamID kCutoff = 4;
constexpr ParamID kRepeat = 5;
constexpr ParamID kFilter = 7;

class Vst3HostCallsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { modules = new Modules(); }
    static void TearDownTestSuite() {
        delete modules;
        modules = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(modules->module(), nullptr) << modules->error();
        plugin = newPlugin();
        ASSERT_NE(plugin, nullptr);
    }

    std::unique_ptr<Vst3Plugin> newPlugin() {
        std::string error;
        auto created = Vst3Plugin::create(*modules->module(), &error);
        EXPECT_NE(created, nullptr) << error;
        return created;
    }

    static Modules* modules;
    std::unique_ptr<Vst3Plugin> plugin;
};

Modules* Vst3HostCallsTest::modules = nullptr;

bool sameSamples(const StereoBuffers& a, const StereoBuffers& b) {
    return a.out[0] == b.out[0] && a.out[1] == b.out[1];
}

bool isDry(const StereoBuffers& buffers) {
    return buffers.out[0] == buffers.in[0] && buffers.out[1] == buffers.in[1];
}

// An editor view attached to a frame whose timers the test fires.
class OpenView {
public:
    explicit OpenView(IEditController& controller) : view(controller.createView("editor")) {
        if (view) {
            view->setFrame(&frame);
            attached =
                view->attached(reinterpret_cast<void*>(uintptr_t{7}), kPlatformType) == kResultOk;
        }
    }
    ~OpenView() {
        if (view) {
            view->removed();
            view->release();
        }
    }
    bool isOpen() const { return attached; }
    void tick() { frame.fireTimers(); }

private:
    PlugFrame frame;
    IPlugView* view;
    bool attached = false;
};

// Ardour sets the program parameter for a preset while it holds a lock that its
// restartComponent takes too: the plug-in must not call back from inside that call.
TEST_F(Vst3HostCallsTest, AProgramChosenUnderTheHostsLockReturnsAndTheHostHearsLater) {
    IEditController& controller = *plugin->controller();
    OpenView view(controller);
    ASSERT_TRUE(view.isOpen());
    for (int32_t program : {kLowPassBeat, 1, 0, kLowPassBeat}) {
        ASSERT_EQ(plugin->handler().setParamNormalizedLocked(controller, kProgramParameter,
                                                             program / double(kLastProgram)),
                  kResultOk);
        EXPECT_EQ(plugin->handler().deadlocks(), 0)
            << "restartComponent from inside the host's call for program " << program;
        EXPECT_DOUBLE_EQ(controller.getParamNormalized(kProgramParameter),
                         program / double(kLastProgram));
    }
    EXPECT_EQ(controller.getParamNormalized(kFilter), 0.5) << "Low-pass";
    EXPECT_EQ(controller.getParamNormalized(kCutoff), double(0.55f));
    EXPECT_EQ(plugin->handler().restarts(), 0);
    // The view's timer tells the host, outside any call of the host's.
    view.tick();
#ifndef _WIN32
    EXPECT_EQ(plugin->handler().restartFlags(), std::vector<int32_t>{kParamValuesChanged});
#endif
    EXPECT_EQ(plugin->handler().deadlocks(), 0);
}

// A project saved on program 3 with an edit reopens on program 3 with the edit, whether the host
// hands the state to the controller as well or asks for the state back at once (pluginval).
TEST_F(Vst3HostCallsTest, AStateSavedOnAProgramReloadsOnThatProgramWithItsEdits) {
    auto onProgram3 = [this] {
        auto edited = newPlugin();
        edited->controller()->setParamNormalized(kProgramParameter, 3.0 / kLastProgram);
        edited->controller()->setParamNormalized(3, 0.25);
        edited->controller()->setParamNormalized(kRepeat, 1.0); // factory programs keep it off
        return edited;
    };
    const std::vector<uint8_t> saved = onProgram3()->componentState();

    enum class Order { StateThenSaveAgain, StateThenController };
    for (Order order : {Order::StateThenSaveAgain, Order::StateThenController}) {
        auto reopened = newPlugin();
        ASSERT_NE(reopened, nullptr);
        ASSERT_EQ(reopened->setComponentState(saved), kResultOk);
        if (order == Order::StateThenSaveAgain)
            EXPECT_EQ(reopened->componentState(), saved);
        else
            ASSERT_EQ(reopened->syncController(saved), kResultOk);
        IEditController& again = *reopened->controller();
        EXPECT_DOUBLE_EQ(again.getParamNormalized(kProgramParameter), 3.0 / kLastProgram);
        EXPECT_DOUBLE_EQ(again.getParamNormalized(3), 0.25);
        EXPECT_EQ(again.getParamNormalized(kRepeat), 1.0) << "the repeat switch turned on";

        // And it sounds as the instance that was saved, which repeats.
        auto source = onProgram3();
        ASSERT_TRUE(source->start(44100.0, kFrames) && reopened->start(44100.0, kFrames));
        Random random(3);
        bool repeated = false;
        for (int block = 0; block < 12; ++block) {
            StereoBuffers a(kFrames), b(kFrames);
            a.fillNoise(random);
            b.in[0] = a.in[0];
            b.in[1] = a.in[1];
            processBlock(*source, a);
            processBlock(*reopened, b);
            ASSERT_TRUE(sameSamples(a, b)) << "block " << block;
            repeated = repeated || !isDry(a);
        }
        EXPECT_TRUE(repeated);
    }
}

// Hosts send as many events and points per block as they have: none may be lost. A note
// starts the repeat, 99 other notes are struck and released, and the note-off of the first comes
// as the 200th event: only then is no note held and the output dry again.
TEST_F(Vst3HostCallsTest, EveryEventAndPointOfACrowdedBlockIsTaken) {
    for (const bool noteOff : {true, false}) {
        plugin = newPlugin();
        ASSERT_TRUE(plugin->start(44100.0, kFrames));
        StereoBuffers buffers(kFrames);
        Random random(9);
        for (int block = 0; block < 12; ++block) {
            buffers.fillNoise(random); // audio in the capture rings to repeat
            processBlock(*plugin, buffers);
        }
        EventList crowd;
        Event first = EventList::noteOn(0, 50, 0.8f);
        crowd.addEvent(first);
        for (int16_t i = 0; i < 99; ++i) {
            Event on = EventList::noteOn(1 + 2 * i, 52, 0.8f);
            Event off = EventList::noteOff(2 + 2 * i, 52);
            crowd.addEvent(on);
            crowd.addEvent(off);
        }
        Event last = EventList::noteOff(400, 50);
        if (noteOff)
            crowd.addEvent(last);
        buffers.fillNoise(random);
        processBlock(*plugin, buffers, &crowd);
        bool dry = true;
        for (int block = 0; block < 4; ++block) {
            buffers.fillNoise(random);
            processBlock(*plugin, buffers);
            dry = dry && isDry(buffers);
        }
        // Without the note-off the notes repeat, which shows the check can see a repeat.
        EXPECT_EQ(dry, noteOff) << (noteOff ? "the note-off was lost" : "no repeat heard");
    }

    // 200 points of one parameter in one block: the last one holds.
    StereoBuffers buffers(kFrames);
    ParamChanges points;
    for (int32_t k = 0; k < 200; ++k)
        points.add(kCutoff, k, k / 199.0);
    processBlock(*plugin, buffers, nullptr, &points);
    EXPECT_EQ(plugin->controller()->getParamNormalized(kCutoff), 1.0);
}

// The tail is infinite while a repeat sounds (it goes on with no input), else 0, and the host
// is told at the next timer tick when it changes.
TEST_F(Vst3HostCallsTest, TheTailIsInfiniteWhileARepeatSoundsAndTheHostIsTold) {
    OpenView view(*plugin->controller());
    ASSERT_TRUE(view.isOpen());
    ASSERT_TRUE(plugin->start(44100.0, kFrames));
    struct Step {
        const char* what;
        bool note;    // a note at sample 10, else the repeat switch set there
        double value; // note on (1) or off (0), or the switch's value
        uint32_t tail;
    };
    constexpr uint32_t kInfinite = UINT32_MAX;
    const Step steps[] = {
        {"the repeat switch on", false, 1.0, kInfinite},
        {"the repeat switch off", false, 0.0, 0},
        {"a note struck", true, 1.0, kInfinite},
        {"the note released", true, 0.0, 0},
    };
    EXPECT_EQ(plugin->processor()->getTailSamples(), 0u) << "fresh";
    [[maybe_unused]] std::size_t changesTold = 0;
    for (const Step& step : steps) {
        StereoBuffers buffers(kFrames);
        ParamChanges changes;
        EventList events;
        Event note = step.value > 0 ? EventList::noteOn(10, 50, 1.0f) : EventList::noteOff(10, 50);
        if (step.note)
            events.addEvent(note);
        else
            changes.add(kRepeat, 10, step.value);
        processBlock(*plugin, buffers, &events, &changes, 120.0, nullptr, InputBus::NoBus);
        EXPECT_EQ(plugin->processor()->getTailSamples(), step.tail) << step.what;
        view.tick();
        const std::vector<int32_t> flags = plugin->handler().restartFlags();
#ifndef _WIN32 // there the view's timer is the window's own
        ASSERT_EQ(flags.size(), ++changesTold) << step.what;
        EXPECT_EQ(flags.back(), kLatencyChanged) << step.what;
#endif
    }
}

// A block whose input is missing (a bus switched off, null buffers, no input bus) is processed
// as silence: the output is what silent input would give, never left as it was.
TEST_F(Vst3HostCallsTest, ABlockWithoutInputIsProcessedAsSilence) {
    const InputBus missing[] = {InputBus::NullChannels, InputBus::NoChannels, InputBus::NoBus};
    for (InputBus input : missing) {
        auto reference = newPlugin();
        ASSERT_TRUE(reference && reference->start(44100.0, kFrames) &&
                    plugin->start(44100.0, kFrames));
        if (input == InputBus::NoChannels) {
            ASSERT_EQ(plugin->component()->activateBus(kAudio, kInput, 0, 0), kResultOk);
        }
        Random random(21);
        StereoBuffers heard(kFrames), silent(kFrames);
        // Noise in the capture rings, then a note whose repeat (a quarter beat, 5512 samples)
        // replays it into the silence.
        for (int block = 0; block < 12; ++block) {
            heard.fillNoise(random);
            silent.in[0] = heard.in[0];
            silent.in[1] = heard.in[1];
            processBlock(*plugin, heard);
            processBlock(*reference, silent);
        }
        EventList note;
        Event on = EventList::noteOn(0, 48, 1.0f);
        note.addEvent(on);
        bool sounded = false;
        for (int block = 0; block < 4; ++block) {
            silent.in[0].assign(kFrames, 0.0f);
            silent.in[1].assign(kFrames, 0.0f);
            heard.out[0].assign(kFrames, 7.0f);
            heard.out[1].assign(kFrames, 7.0f);
            EventList* events = block == 0 ? &note : nullptr;
            processBlock(*plugin, heard, events, nullptr, 120.0, nullptr, input);
            processBlock(*reference, silent, events);
            ASSERT_TRUE(sameSamples(heard, silent))
                << "input kind " << int(input) << ", block " << block;
            sounded = sounded || silent.out[0] != std::vector<float>(kFrames, 0.0f);
        }
        EXPECT_TRUE(sounded) << "the repeat sounds in the silence";
        plugin = newPlugin();
    }
}

// A program change a host automates reaches it back, with every value the program brought, in
// the same process call: no editor needs to be open.
TEST_F(Vst3HostCallsTest, AProgramChangeDuringProcessingIsReportedInTheSameCall) {
    ASSERT_TRUE(plugin->start(44100.0, kFrames));
    StereoBuffers buffers(kFrames);
    ParamChanges changes, reported;
    changes.add(kProgramParameter, 0, kLowPassBeat / double(kLastProgram));
    ASSERT_EQ(processBlock(*plugin, buffers, nullptr, &changes, 120.0, &reported), kResultOk);
    EXPECT_EQ(reported.lastValue(kProgramParameter), kLowPassBeat / double(kLastProgram));
    for (ParamID id = 0; id < 10; ++id)
        EXPECT_EQ(reported.lastValue(id), plugin->controller()->getParamNormalized(id)) << id;
    EXPECT_EQ(reported.lastValue(kRepeat), 0.0) << "a factory program keeps the switch off";
    EXPECT_EQ(reported.lastValue(kFilter), 0.5);
    // Reported once: the next block has nothing to say.
    ParamChanges next;
    processBlock(*plugin, buffers, nullptr, nullptr, 120.0, &next);
    EXPECT_EQ(next.getParameterCount(), 0);
}

// What each parameter is to the host: the ten (the spares hidden and read-only, no automation
// lanes), the program change (chosen from a menu, not automated), and the hidden reset the MIDI
// controllers drive, which no host may automate or set.
TEST_F(Vst3HostCallsTest, EveryParameterCarriesItsFlags) {
    struct Expected {
        ParamID id;
        bool automatable, hidden, readOnly, list, programChange;
    };
    const Expected table[] = {
        {0, true, false, false, true, false},  {1, true, false, false, false, false},
        {2, false, true, true, false, false},  {3, true, false, false, false, false},
        {4, true, false, false, false, false}, {5, true, false, false, false, false},
        {6, true, false, false, false, false}, {7, true, false, false, true, false},
        {8, false, true, true, false, false},  {9, true, false, false, false, false},
        {10, false, false, false, true, true}, {11, false, true, true, false, false},
    };
    for (const Expected& e : table) {
        ParameterInfo info{};
        ASSERT_EQ(plugin->controller()->getParameterInfo(int32_t(e.id), info), kResultOk);
        EXPECT_EQ(info.id, e.id);
        EXPECT_EQ((info.flags & ParameterInfo::kCanAutomate) != 0, e.automatable) << e.id;
        EXPECT_EQ((info.flags & ParameterInfo::kIsHidden) != 0, e.hidden) << e.id;
        EXPECT_EQ((info.flags & ParameterInfo::kIsReadOnly) != 0, e.readOnly) << e.id;
        EXPECT_EQ((info.flags & ParameterInfo::kIsList) != 0, e.list) << e.id;
        EXPECT_EQ((info.flags & ParameterInfo::kIsProgramChange) != 0, e.programChange) << e.id;
    }
}

} // namespace

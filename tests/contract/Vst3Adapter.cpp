// SPDX-License-Identifier: MIT
// The contract's operations through the VST 3 harness (host/Vst3Host.h) on the built bundle: the
// edit controller's normalised values and texts, the program list's parameter, component state
// handed to the controller as hosts do, process with note events, parameter points and
// controllers through the plug-in's MIDI mapping, the output parameter changes a host reads, the
// tail, and views in the host's frame with its run loop.
#include "tests/contract/FormatAdapter.h"

#include "host/Vst3Host.h"

#include <gtest/gtest.h>

#include <cmath>

#ifdef _WIN32
#include <windows.h>
#endif

namespace contract {
namespace {

using namespace vst3host;

constexpr ParamID kProgramParameter = 10;
constexpr double kLastProgram = 127.0;
#ifdef _WIN32
constexpr const char* kPlatformType = "HWND";
#else
constexpr const char* kPlatformType = "X11EmbedWindowID";
#endif

#ifdef _WIN32
// The host's window, a message-only one (no display needed): the view keeps its idle timer on
// it, as on a Windows host's window.
class HostWindow {
public:
    HostWindow()
        : handle(CreateWindowExA(0, "STATIC", "host", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                 nullptr)) {
        EXPECT_NE(handle, nullptr) << "no window, error " << GetLastError();
    }
    ~HostWindow() { DestroyWindow(handle); }
    void* parent() const { return handle; }
    // Dispatches the window's messages until one of its timers has fired. A view that keeps no
    // timer leaves this waiting; after two seconds that is a failure, not a hang.
    void runTimers(PlugFrame&) {
        for (;;) {
            if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 2000, QS_ALLINPUT) != WAIT_OBJECT_0) {
                ADD_FAILURE() << "no timer fired on the host's window";
                return;
            }
            MSG message;
            while (PeekMessageA(&message, handle, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&message);
                if (message.message == WM_TIMER)
                    return;
            }
        }
    }

private:
    HWND handle;
};
#else
// The host's window (any id: the headless backend draws into none); the view's timer is on the
// run loop the frame offers, which the host fires.
class HostWindow {
public:
    void* parent() const { return reinterpret_cast<void*>(uintptr_t{0x5a5a}); }
    void runTimers(PlugFrame& frame) { frame.fireTimers(); }
};
#endif

class Vst3View final : public Editor {
public:
    explicit Vst3View(IPlugView* view) : view(view) {}
    ~Vst3View() override {
        view->removed();
        view->setFrame(nullptr);
        view->release();
    }
    bool attach() {
        view->setFrame(&frame);
        return view->attached(window.parent(), kPlatformType) == kResultOk;
    }
    void idle() override { window.runTimers(frame); }

private:
    IPlugView* view;
    PlugFrame frame;
    HostWindow window;
};

class Vst3Instance final : public Instance {
public:
    explicit Vst3Instance(const Vst3Module& module) {
        std::string error;
        plugin = Vst3Plugin::create(module, &error);
        EXPECT_TRUE(plugin) << error;
    }
    ~Vst3Instance() override {
        if (plugin && plugin->running())
            plugin->stop();
    }
    bool usable() const { return plugin != nullptr; }

    double value(int32_t index) override {
        return plugin->controller()->getParamNormalized(static_cast<ParamID>(index));
    }
    void setValue(int32_t index, double hostValue) override {
        setLocked(static_cast<ParamID>(index), hostValue);
    }
    std::string text(int32_t index, double hostValue) override {
        return plugin->parameterText(static_cast<ParamID>(index), hostValue);
    }
    std::optional<double> read(int32_t index, const std::string& text) override {
        std::u16string wide(text.begin(), text.end());
        ParamValue value = 0.0;
        if (plugin->controller()->getParamValueByString(static_cast<ParamID>(index), wide.data(),
                                                        value) != kResultOk)
            return std::nullopt;
        return value;
    }
    int32_t stepCount(int32_t index) override { return infoOf(index).stepCount; }
    ParameterFlags flags(int32_t index) override {
        const int32_t flags = infoOf(index).flags;
        return {(flags & ParameterInfo::kCanAutomate) != 0, (flags & ParameterInfo::kIsHidden) != 0,
                (flags & ParameterInfo::kIsReadOnly) != 0};
    }

    // As a host's preset menu does it: the program list's parameter, on the controller.
    void selectProgram(int32_t program) override {
        setLocked(kProgramParameter, program / kLastProgram);
    }
    int32_t program() override {
        return static_cast<int32_t>(std::lround(
            plugin->controller()->getParamNormalized(kProgramParameter) * kLastProgram));
    }
    std::vector<uint8_t> state() override { return plugin->componentState(); }
    bool load(std::span<const uint8_t> state) override {
        if (plugin->setComponentState(state) != kResultOk)
            return false;
        return plugin->syncController(state) == kResultOk;
    }

    void start(int32_t maxFrames) override { ASSERT_TRUE(plugin->start(44100.0, maxFrames)); }
    void process(const float* const* inputs, float* const* outputs, int32_t frames,
                 std::span<const Event> events, Input input) override {
        EventList notes;
        ParamChanges changes;
        for (const Event& event : events)
            add(notes, changes, event);
        float* in[2] = {inputs ? const_cast<float*>(inputs[0]) : nullptr,
                        inputs ? const_cast<float*>(inputs[1]) : nullptr};
        float* out[2] = {outputs[0], outputs[1]};
        AudioBusBuffers inputBus{};
        inputBus.numChannels = 2;
        inputBus.channelBuffers32 =
            input == Input::Connected || input == Input::NullChannels ? in : nullptr;
        AudioBusBuffers outputBus{};
        outputBus.numChannels = 2;
        outputBus.channelBuffers32 = out;
        ProcessContext context{};
        context.state = ProcessContext::kTempoValid;
        context.tempo = 120.0;
        ParamChanges reported;
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = input == Input::NoBus ? 0 : 1;
        data.numOutputs = 1;
        data.inputs = input == Input::NoBus ? nullptr : &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &reported;
        data.inputEvents = &notes;
        data.processContext = &context;
        EXPECT_EQ(plugin->processor()->process(data), kResultOk);
        // The host reads the values the plug-in reports as changed, the program's among them.
        for (int32_t q = 0; q < reported.getParameterCount(); ++q) {
            IParamValueQueue* queue = reported.getParameterData(q);
            if (queue && queue->getParameterId() == kProgramParameter && queue->getPointCount())
                ++reportedPrograms;
        }
    }
    uint32_t tail() override { return plugin->processor()->getTailSamples(); }
    int tailNotices() override { return restartsWith(kLatencyChanged); }
    int valueNotices() override { return restartsWith(kParamValuesChanged) + reportedPrograms; }
    int noticesInsideHostCalls() override { return plugin->handler().deadlocks(); }

    std::unique_ptr<Editor> openEditor() override { return open(); }
    std::unique_ptr<Editor> openSecondEditor() override { return open(); }

private:
    std::unique_ptr<Editor> open() {
        IPlugView* view = plugin->controller()->createView("editor");
        if (!view)
            return nullptr;
        auto editor = std::make_unique<Vst3View>(view);
        if (!editor->attach())
            return nullptr;
        return editor;
    }

    // As Ardour sets a value: under a lock of the host's own, which a restart asked for from
    // inside the call would wait on for ever (the handler counts such a restart as a deadlock).
    void setLocked(ParamID id, ParamValue value) {
        plugin->handler().setParamNormalizedLocked(*plugin->controller(), id, value);
    }
    int restartsWith(int32_t flag) const {
        int count = 0;
        for (const int32_t flags : plugin->handler().restartFlags())
            count += (flags & flag) != 0;
        return count;
    }

    ParameterInfo infoOf(int32_t index) const {
        ParameterInfo info{};
        EXPECT_EQ(plugin->controller()->getParameterInfo(index, info), kResultOk) << index;
        return info;
    }

    void add(EventList& notes, ParamChanges& changes, const Event& event) {
        const auto channel = static_cast<int16_t>(event.channel);
        switch (event.kind) {
        case Event::Kind::NoteOn: {
            auto note =
                EventList::noteOn(event.frame, static_cast<int16_t>(event.number), 0.8f, channel);
            notes.addEvent(note);
            break;
        }
        case Event::Kind::NoteOff: {
            auto note =
                EventList::noteOff(event.frame, static_cast<int16_t>(event.number), channel);
            notes.addEvent(note);
            break;
        }
        case Event::Kind::Parameter:
            changes.add(static_cast<ParamID>(event.number), event.frame, event.value);
            break;
        case Event::Kind::Program:
            changes.add(kProgramParameter, event.frame, event.number / kLastProgram);
            break;
        case Event::Kind::Controller: {
            // As a host does: a controller reaches the parameter the plug-in maps it to.
            IMidiMapping* mapping = plugin->query<IMidiMapping>();
            ASSERT_NE(mapping, nullptr);
            ParamID id = 0;
            const bool mapped =
                mapping->getMidiControllerAssignment(0, channel, static_cast<int16_t>(event.number),
                                                     id) == kResultTrue;
            mapping->release();
            ASSERT_TRUE(mapped) << "controller " << event.number << " is mapped to nothing";
            changes.add(id, event.frame, event.value / 127.0);
            break;
        }
        case Event::Kind::AnyNoteOff:
            ADD_FAILURE() << "VST 3 has no note-off for any key; the case should have been skipped";
            break;
        }
    }

    std::unique_ptr<Vst3Plugin> plugin;
    int reportedPrograms = 0;
};

class Vst3Format final : public Format {
public:
    Vst3Format() {
        std::string error;
        module = Vst3Module::load(KESTRA_VST3_BUNDLE, &error);
        EXPECT_TRUE(module) << error;
    }
    const char* name() const override { return "VST 3"; }
    ValueSpace valueSpace() const override { return ValueSpace::Normalized; }
    std::size_t textCapacity() const override { return 128; }
    std::string lacks(Ability ability) const override {
        if (ability == Ability::WildcardNoteOff)
            return "a VST 3 note-off names its pitch; there is none for any key";
        return {};
    }
    std::unique_ptr<Instance> create() override {
        if (!module)
            return nullptr;
        auto instance = std::make_unique<Vst3Instance>(*module);
        if (!instance->usable())
            return nullptr;
        return instance;
    }

private:
    std::unique_ptr<Vst3Module> module;
};

} // namespace

std::unique_ptr<Format> vst3Format() {
    return std::make_unique<Vst3Format>();
}

} // namespace contract

// SPDX-License-Identifier: MIT
// The host side of the VST 3 interface: loads a bundle's module as hosts do (the platform's
// module entry, then the factory), creates the plug-in's component and controller, sets up
// processing and feeds it blocks with events, parameter changes and transport; streams state in
// and out. The end-to-end tests and kestra-render drive VST 3 plug-ins through it.
#pragma once

#include "platform/vst3/Vst3Controller.h"
#include "platform/vst3/Vst3Factory.h"
#include "platform/vst3/Vst3View.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace vst3host {

using namespace vst3;

// The module file inside a bundle for this platform (Contents/x86_64-linux/<name>.so,
// Contents/x86-win/<name>.vst3, Contents/x86_64-win/<name>.vst3); a path that is not a bundle
// folder is answered unchanged.
std::string moduleInBundle(const std::string& path);

// A loaded module with its factory; calls the module's exit entry and unloads when destroyed.
class Vst3Module {
public:
    static std::unique_ptr<Vst3Module> load(const std::string& path, std::string* error);
    ~Vst3Module();

    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    IPluginFactory* factory() const { return pluginFactory; }
    // The factory's newer interfaces, or null.
    IPluginFactory2* factory2() const;
    IPluginFactory3* factory3() const;
    // The exported names the module offers, of those hosts look up.
    bool exports(const char* name) const;

private:
    Vst3Module(void* handle, IPluginFactory* factory);
    void* handle;
    IPluginFactory* pluginFactory;
};

// An object that lives as long as its owner: counts references but never deletes itself.
template <typename Interface> class HostObject : public Interface {
public:
    tresult VST3_CALL queryInterface(const TUID iid, void** object) override {
        if (!object)
            return kInvalidArgument;
        if (iid && (FUnknown::iid.matches(iid) || Interface::iid.matches(iid))) {
            *object = static_cast<Interface*>(this);
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32_t VST3_CALL addRef() override { return ++references; }
    uint32_t VST3_CALL release() override { return --references; }
    uint32_t referenceCount() const { return references; }

private:
    uint32_t references = 1;
};

// A growable memory stream; reads end at its end.
class MemoryStream final : public HostObject<IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> data) : bytes(std::move(data)) {}

    tresult VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    tresult VST3_CALL write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
    tresult VST3_CALL seek(int64_t position, int32_t mode, int64_t* result) override;
    tresult VST3_CALL tell(int64_t* position) override;

    const std::vector<uint8_t>& data() const { return bytes; }
    int64_t position() const { return cursor; }

private:
    std::vector<uint8_t> bytes;
    int64_t cursor = 0;
};

// The points of one parameter in one block.
class ParamQueue final : public HostObject<IParamValueQueue> {
public:
    explicit ParamQueue(ParamID id) : id(id) {}
    ParamID VST3_CALL getParameterId() override { return id; }
    int32_t VST3_CALL getPointCount() override { return static_cast<int32_t>(points.size()); }
    tresult VST3_CALL getPoint(int32_t index, int32_t& offset, ParamValue& value) override;
    tresult VST3_CALL addPoint(int32_t offset, ParamValue value, int32_t& index) override;
    void reserve(std::size_t count) { points.reserve(count); }
    void clearPoints() { points.clear(); }

private:
    ParamID id;
    std::vector<std::pair<int32_t, ParamValue>> points;
};

class ParamChanges final : public HostObject<IParameterChanges> {
public:
    int32_t VST3_CALL getParameterCount() override { return static_cast<int32_t>(queues.size()); }
    IParamValueQueue* VST3_CALL getParameterData(int32_t index) override;
    IParamValueQueue* VST3_CALL addParameterData(const ParamID& id, int32_t& index) override;
    // Adds a point for id at offset.
    void add(ParamID id, int32_t offset, ParamValue value);
    void clear() { queues.clear(); }
    // The value of id's last point, if id has any.
    std::optional<ParamValue> lastValue(ParamID id) const;
    // Queues for ids, each with room for points, so that a plug-in reporting its changes during
    // process makes the host allocate nothing; clearPoints empties them and keeps them.
    void reserve(std::span<const ParamID> ids, std::size_t points);
    void clearPoints();

private:
    std::vector<std::unique_ptr<ParamQueue>> queues;
};

class EventList final : public HostObject<IEventList> {
public:
    int32_t VST3_CALL getEventCount() override { return static_cast<int32_t>(events.size()); }
    tresult VST3_CALL getEvent(int32_t index, Event& event) override;
    tresult VST3_CALL addEvent(Event& event) override;
    void clear() { events.clear(); }

    static Event noteOn(int32_t offset, int16_t pitch, float velocity, int16_t channel = 0);
    static Event noteOff(int32_t offset, int16_t pitch, int16_t channel = 0);

private:
    std::vector<Event> events;
};

// One edit call the plug-in made on the host's component handler.
struct EditCall {
    enum Kind { begin, perform, end } kind;
    ParamID id;
    ParamValue value;
};

// The host's component handler. Like Ardour, it has a lock of its own (not recursive) that it
// holds while it sets a parameter (setParamNormalizedLocked) and takes in restartComponent. A
// restart made from inside such a call would wait for ever in Ardour; here the handler sees that
// its own thread holds the lock, counts the call as a deadlock and returns.
class ComponentHandler final : public HostObject<IComponentHandler> {
public:
    tresult VST3_CALL beginEdit(ParamID id) override;
    tresult VST3_CALL performEdit(ParamID id, ParamValue value) override;
    tresult VST3_CALL endEdit(ParamID id) override;
    tresult VST3_CALL restartComponent(int32_t flags) override;

    tresult setParamNormalizedLocked(IEditController& controller, ParamID id, ParamValue value);

    std::vector<EditCall> calls() const;
    int restarts() const;
    // The flags of every restart, in order.
    std::vector<int32_t> restartFlags() const;
    // Restarts asked for while this thread held the host's lock: each would have hung Ardour.
    int deadlocks() const;

private:
    mutable std::mutex mutex;
    std::vector<EditCall> editCalls;
    std::vector<int32_t> restartsSeen;
    int deadlockCount = 0;
    std::mutex hostLock;
    std::atomic<std::thread::id> hostLockHolder{};
};

// The host's frame around a view, with a run loop whose timers the test fires itself.
class PlugFrame final : public IPlugFrame, public IRunLoop {
public:
    tresult VST3_CALL queryInterface(const TUID iid, void** object) override;
    uint32_t VST3_CALL addRef() override { return ++references; }
    uint32_t VST3_CALL release() override { return --references; }

    tresult VST3_CALL resizeView(IPlugView*, ViewRect*) override { return kResultFalse; }
    tresult VST3_CALL registerEventHandler(IEventHandler* handler, int fd) override;
    tresult VST3_CALL unregisterEventHandler(IEventHandler* handler) override;
    tresult VST3_CALL registerTimer(ITimerHandler* handler, uint64_t milliseconds) override;
    tresult VST3_CALL unregisterTimer(ITimerHandler* handler) override;

    // Calls every registered timer once.
    void fireTimers();
    std::size_t timerCount() const { return timers.size(); }
    uint32_t referenceCount() const { return references; }

private:
    uint32_t references = 1;
    std::vector<ITimerHandler*> timers;
    std::vector<IEventHandler*> handlers;
};

// How a block's audio input reaches the plug-in.
enum class InputBus {
    Buffers,      // the stereo input's buffers
    NullChannels, // the bus with two channels whose buffer pointers are null
    NoChannels,   // the bus with no channels and no buffer array (a bus switched off)
    NoBus,        // numInputs 0 and no bus array
};

// Audio with its transport for one block.
struct Block {
    std::span<const float> inputLeft;
    std::span<const float> inputRight;
    std::span<float> outputLeft;
    std::span<float> outputRight;
    EventList* events = nullptr;
    ParamChanges* changes = nullptr;
    double tempo = 120.0;                  // 0: no tempo in the transport
    ParamChanges* outputChanges = nullptr; // where the plug-in reports its own changes
    InputBus input = InputBus::Buffers;
};

// One plug-in instance from a module: its component, processor and controller.
class Vst3Plugin {
public:
    // Creates the instance of class index (0 when not given) and initialises it with the given
    // host context (a plain one of its own when null); null on any refusal, with the reason in
    // *error.
    static std::unique_ptr<Vst3Plugin> create(const Vst3Module& module, std::string* error,
                                              int32_t classIndex = 0, FUnknown* context = nullptr);
    ~Vst3Plugin();

    Vst3Plugin(const Vst3Plugin&) = delete;
    Vst3Plugin& operator=(const Vst3Plugin&) = delete;

    IComponent* component() const { return componentPart; }
    IAudioProcessor* processor() const { return processorPart; }
    IEditController* controller() const { return controllerPart; }
    ComponentHandler& handler() { return componentHandler; }
    // Another interface of the component, or null; the answer holds one reference.
    template <typename Interface> Interface* query() const {
        void* object = nullptr;
        if (componentPart->queryInterface(Interface::iid.bytes, &object) != kResultOk)
            return nullptr;
        return static_cast<Interface*>(object);
    }

    // Stereo buses arranged, processing set up, the component active and processing on.
    bool start(double sampleRate, int32_t maxBlock);
    // Processing off and the component inactive.
    void stop();
    bool running() const { return isRunning; }
    // One block; answers the plug-in's result.
    tresult process(const Block& block);
    // Processes with the same buffer for input and output.
    tresult processInPlace(std::span<float> left, std::span<float> right, EventList* events,
                           ParamChanges* changes, double tempo = 120.0);

    std::vector<uint8_t> componentState();
    tresult setComponentState(std::span<const uint8_t> bytes);
    // Hands the component's state to the controller, as a host does after setState.
    tresult syncController(std::span<const uint8_t> bytes);

    std::string parameterTitle(ParamID id);
    std::string parameterText(ParamID id, ParamValue value);

private:
    Vst3Plugin() = default;

    IComponent* componentPart = nullptr;
    IAudioProcessor* processorPart = nullptr;
    IEditController* controllerPart = nullptr;
    bool separateController = false;
    bool isRunning = false;
    ComponentHandler componentHandler;
    HostObject<FUnknown> hostContext;
    int32_t maxFrames = 0;
};

// UTF-16 to 8-bit text (Latin-1).
std::string narrow(const char16* text, std::size_t capacity);

} // namespace vst3host

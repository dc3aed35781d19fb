// SPDX-License-Identifier: MIT
#include "host/Vst3Host.h"

#include "host/ModuleLoader.h"

#include <algorithm>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vst3host {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#if defined(_WIN64)
constexpr const char* kPlatformFolder = "x86_64-win";
#else
constexpr const char* kPlatformFolder = "x86-win";
#endif
#else
constexpr char kSeparator = '/';
constexpr const char* kPlatformFolder = "x86_64-linux";
#endif

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isDirectory(const std::string& path) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

#ifdef _WIN32
constexpr const char* kModuleEntryName = "InitDll";
constexpr const char* kModuleExitName = "ExitDll";
#else
constexpr const char* kModuleEntryName = "ModuleEntry";
constexpr const char* kModuleExitName = "ModuleExit";
#endif

template <typename Interface> Interface* queryFrom(FUnknown* object) {
    void* found = nullptr;
    if (!object || object->queryInterface(Interface::iid.bytes, &found) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(found);
}

} // namespace

std::string narrow(const char16* text, std::size_t capacity) {
    std::string result;
    for (std::size_t i = 0; i < capacity && text[i]; ++i)
        result += text[i] < 0x100 ? static_cast<char>(text[i]) : '?';
    return result;
}

std::string moduleInBundle(const std::string& path) {
    std::string bundle = path;
    while (!bundle.empty() && (bundle.back() == '/' || bundle.back() == kSeparator))
        bundle.pop_back();
    if (!endsWith(bundle, ".vst3") || !isDirectory(bundle))
        return path;
    const std::size_t slash = bundle.find_last_of(std::string("/") + kSeparator);
    const std::string file = bundle.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string name = file.substr(0, file.size() - 5);
#ifdef _WIN32
    name += ".vst3";
#else
    name += ".so";
#endif
    return bundle + kSeparator + "Contents" + kSeparator + kPlatformFolder + kSeparator + name;
}

std::unique_ptr<Vst3Module> Vst3Module::load(const std::string& path, std::string* error) {
    const std::string file = moduleInBundle(path);
    void* handle = openModule(file, error);
    if (!handle)
        return nullptr;
    auto fail = [&](const std::string& why) -> std::unique_ptr<Vst3Module> {
        if (error)
            *error = file + ": " + why;
        closeModule(handle);
        return nullptr;
    };
#ifdef _WIN32
    auto entry = reinterpret_cast<InitDllProc>(findSymbol(handle, kModuleEntryName));
    if (entry && !entry())
        return fail("InitDll refused");
#else
    auto entry = reinterpret_cast<ModuleEntryProc>(findSymbol(handle, kModuleEntryName));
    if (entry && !entry(handle))
        return fail("ModuleEntry refused");
#endif
    auto getFactory = reinterpret_cast<GetFactoryProc>(findSymbol(handle, "GetPluginFactory"));
    if (!getFactory)
        return fail("no GetPluginFactory");
    IPluginFactory* factory = getFactory();
    if (!factory)
        return fail("GetPluginFactory gave no factory");
    return std::unique_ptr<Vst3Module>(new Vst3Module(handle, factory));
}

Vst3Module::Vst3Module(void* handle, IPluginFactory* factory)
    : handle(handle), pluginFactory(factory) {}

Vst3Module::~Vst3Module() {
    pluginFactory->release();
#ifdef _WIN32
    if (auto exit = reinterpret_cast<ExitDllProc>(findSymbol(handle, kModuleExitName)))
        exit();
#else
    if (auto exit = reinterpret_cast<ModuleExitProc>(findSymbol(handle, kModuleExitName)))
        exit();
#endif
    closeModule(handle);
}

IPluginFactory2* Vst3Module::factory2() const {
    IPluginFactory2* factory = queryFrom<IPluginFactory2>(pluginFactory);
    if (factory)
        factory->release(); // the module's factory lives as long as the module
    return factory;
}

IPluginFactory3* Vst3Module::factory3() const {
    IPluginFactory3* factory = queryFrom<IPluginFactory3>(pluginFactory);
    if (factory)
        factory->release();
    return factory;
}

bool Vst3Module::exports(const char* name) const {
    return findSymbol(handle, name) != nullptr;
}

tresult MemoryStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead) {
    if (!buffer || numBytes < 0)
        return kInvalidArgument;
    const int64_t available = std::max<int64_t>(static_cast<int64_t>(bytes.size()) - cursor, 0);
    const auto count = static_cast<int32_t>(std::min<int64_t>(numBytes, available));
    if (count > 0)
        std::memcpy(buffer, bytes.data() + cursor, static_cast<std::size_t>(count));
    cursor += count;
    if (numBytesRead)
        *numBytesRead = count;
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) {
    if (!buffer || numBytes < 0)
        return kInvalidArgument;
    const auto end = static_cast<std::size_t>(cursor) + static_cast<std::size_t>(numBytes);
    if (bytes.size() < end)
        bytes.resize(end);
    std::memcpy(bytes.data() + cursor, buffer, static_cast<std::size_t>(numBytes));
    cursor += numBytes;
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64_t position, int32_t mode, int64_t* result) {
    int64_t base = 0;
    if (mode == kSeekCur)
        base = cursor;
    else if (mode == kSeekEnd)
        base = static_cast<int64_t>(bytes.size());
    else if (mode != kSeekSet)
        return kInvalidArgument;
    if (base + position < 0)
        return kInvalidArgument;
    cursor = base + position;
    if (result)
        *result = cursor;
    return kResultOk;
}

tresult MemoryStream::tell(int64_t* position) {
    if (!position)
        return kInvalidArgument;
    *position = cursor;
    return kResultOk;
}

tresult ParamQueue::getPoint(int32_t index, int32_t& offset, ParamValue& value) {
    if (index < 0 || index >= getPointCount())
        return kInvalidArgument;
    offset = points[static_cast<std::size_t>(index)].first;
    value = points[static_cast<std::size_t>(index)].second;
    return kResultOk;
}

tresult ParamQueue::addPoint(int32_t offset, ParamValue value, int32_t& index) {
    index = getPointCount();
    points.emplace_back(offset, value);
    return kResultOk;
}

IParamValueQueue* ParamChanges::getParameterData(int32_t index) {
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return queues[static_cast<std::size_t>(index)].get();
}

IParamValueQueue* ParamChanges::addParameterData(const ParamID& id, int32_t& index) {
    for (std::size_t i = 0; i < queues.size(); ++i) {
        if (queues[i]->getParameterId() == id) {
            index = static_cast<int32_t>(i);
            return queues[i].get();
        }
    }
    index = getParameterCount();
    queues.push_back(std::make_unique<ParamQueue>(id));
    return queues.back().get();
}

void ParamChanges::add(ParamID id, int32_t offset, ParamValue value) {
    int32_t index = 0;
    addParameterData(id, index)->addPoint(offset, value, index);
}

void ParamChanges::reserve(std::span<const ParamID> ids, std::size_t points) {
    for (ParamID id : ids) {
        int32_t index = 0;
        addParameterData(id, index);
        queues[static_cast<std::size_t>(index)]->reserve(points);
    }
}

void ParamChanges::clearPoints() {
    for (auto& queue : queues)
        queue->clearPoints();
}

std::optional<ParamValue> ParamChanges::lastValue(ParamID id) const {
    for (const auto& queue : queues) {
        int32_t offset = 0;
        ParamValue value = 0.0;
        if (queue->getParameterId() == id &&
            queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
            return value;
    }
    return std::nullopt;
}

tresult EventList::getEvent(int32_t index, Event& event) {
    if (index < 0 || index >= getEventCount())
        return kInvalidArgument;
    event = events[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult EventList::addEvent(Event& event) {
    events.push_back(event);
    return kResultOk;
}

Event EventList::noteOn(int32_t offset, int16_t pitch, float velocity, int16_t channel) {
    Event event{};
    event.sampleOffset = offset;
    event.type = Event::kNoteOnEvent;
    event.noteOn = {channel, pitch, 0.0f, velocity, 0, -1};
    return event;
}

Event EventList::noteOff(int32_t offset, int16_t pitch, int16_t channel) {
    Event event{};
    event.sampleOffset = offset;
    event.type = Event::kNoteOffEvent;
    event.noteOff = {channel, pitch, 0.0f, -1, 0.0f};
    return event;
}

tresult ComponentHandler::beginEdit(ParamID id) {
    std::lock_guard lock(mutex);
    editCalls.push_back({EditCall::begin, id, 0.0});
    return kResultOk;
}

tresult ComponentHandler::performEdit(ParamID id, ParamValue value) {
    std::lock_guard lock(mutex);
    editCalls.push_back({EditCall::perform, id, value});
    return kResultOk;
}

tresult ComponentHandler::endEdit(ParamID id) {
    std::lock_guard lock(mutex);
    editCalls.push_back({EditCall::end, id, 0.0});
    return kResultOk;
}

tresult ComponentHandler::restartComponent(int32_t flags) {
    if (hostLockHolder.load() == std::this_thread::get_id()) {
        std::lock_guard lock(mutex);
        ++deadlockCount;
        return kResultOk;
    }
    std::lock_guard host(hostLock);
    std::lock_guard lock(mutex);
    restartsSeen.push_back(flags);
    return kResultOk;
}

tresult ComponentHandler::setParamNormalizedLocked(IEditController& controller, ParamID id,
                                                   ParamValue value) {
    std::lock_guard host(hostLock);
    hostLockHolder.store(std::this_thread::get_id());
    const tresult answer = controller.setParamNormalized(id, value);
    hostLockHolder.store(std::thread::id{});
    return answer;
}

int ComponentHandler::restarts() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(restartsSeen.size());
}

std::vector<int32_t> ComponentHandler::restartFlags() const {
    std::lock_guard lock(mutex);
    return restartsSeen;
}

int ComponentHandler::deadlocks() const {
    std::lock_guard lock(mutex);
    return deadlockCount;
}

std::vector<EditCall> ComponentHandler::calls() const {
    std::lock_guard lock(mutex);
    return editCalls;
}

tresult PlugFrame::queryInterface(const TUID iid, void** object) {
    if (!object)
        return kInvalidArgument;
    *object = nullptr;
    if (iid && (FUnknown::iid.matches(iid) || IPlugFrame::iid.matches(iid)))
        *object = static_cast<IPlugFrame*>(this);
    else if (iid && IRunLoop::iid.matches(iid))
        *object = static_cast<IRunLoop*>(this);
    if (!*object)
        return kNoInterface;
    addRef();
    return kResultOk;
}

tresult PlugFrame::registerEventHandler(IEventHandler* handler, int) {
    if (!handler)
        return kInvalidArgument;
    handlers.push_back(handler);
    return kResultOk;
}

tresult PlugFrame::unregisterEventHandler(IEventHandler* handler) {
    std::erase(handlers, handler);
    return kResultOk;
}

tresult PlugFrame::registerTimer(ITimerHandler* handler, uint64_t milliseconds) {
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    timers.push_back(handler);
    return kResultOk;
}

tresult PlugFrame::unregisterTimer(ITimerHandler* handler) {
    std::erase(timers, handler);
    return kResultOk;
}

void PlugFrame::fireTimers() {
    for (ITimerHandler* timer : std::vector<ITimerHandler*>(timers))
        timer->onTimer();
}

std::unique_ptr<Vst3Plugin> Vst3Plugin::create(const Vst3Module& module, std::string* error,
                                               int32_t classIndex, FUnknown* context) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Vst3Plugin> {
        if (error)
            *error = why;
        return nullptr;
    };
    PClassInfo info{};
    if (module.factory()->getClassInfo(classIndex, &info) != kResultOk)
        return fail("no class " + std::to_string(classIndex));
    std::unique_ptr<Vst3Plugin> plugin(new Vst3Plugin());
    void* object = nullptr;
    if (module.factory()->createInstance(info.cid, IComponent::iid.bytes, &object) != kResultOk ||
        !object)
        return fail("the factory made no component");
    plugin->componentPart = static_cast<IComponent*>(object);
    FUnknown* hostContext = context ? context : &plugin->hostContext;
    if (plugin->componentPart->initialize(hostContext) != kResultOk)
        return fail("the component refused to initialise");
    plugin->processorPart = queryFrom<IAudioProcessor>(plugin->componentPart);
    if (!plugin->processorPart)
        return fail("the component has no audio processor");

    // The controller: the component itself, or the class it names.
    plugin->controllerPart = queryFrom<IEditController>(plugin->componentPart);
    if (!plugin->controllerPart) {
        TUID controllerClass{};
        void* controller = nullptr;
        if (plugin->componentPart->getControllerClassId(controllerClass) != kResultOk ||
            module.factory()->createInstance(controllerClass, IEditController::iid.bytes,
                                             &controller) != kResultOk ||
            !controller)
            return fail("no edit controller");
        plugin->controllerPart = static_cast<IEditController*>(controller);
        plugin->separateController = true;
        if (plugin->controllerPart->initialize(hostContext) != kResultOk)
            return fail("the controller refused to initialise");
    }
    plugin->controllerPart->setComponentHandler(&plugin->componentHandler);
    return plugin;
}

Vst3Plugin::~Vst3Plugin() {
    if (isRunning)
        stop();
    if (controllerPart) {
        controllerPart->setComponentHandler(nullptr);
        if (separateController)
            controllerPart->terminate();
        controllerPart->release();
    }
    if (processorPart)
        processorPart->release();
    if (componentPart) {
        componentPart->terminate();
        componentPart->release();
    }
}

bool Vst3Plugin::start(double sampleRate, int32_t maxBlock) {
    SpeakerArrangement stereoIn = kSpeakerStereo;
    SpeakerArrangement stereoOut = kSpeakerStereo;
    if (processorPart->setBusArrangements(&stereoIn, 1, &stereoOut, 1) != kResultTrue)
        return false;
    ProcessSetup setup{kRealtime, kSample32, maxBlock, sampleRate};
    if (processorPart->setupProcessing(setup) != kResultOk)
        return false;
    if (componentPart->setActive(1) != kResultOk)
        return false;
    processorPart->setProcessing(1);
    maxFrames = maxBlock;
    isRunning = true;
    return true;
}

void Vst3Plugin::stop() {
    processorPart->setProcessing(0);
    componentPart->setActive(0);
    isRunning = false;
}

tresult Vst3Plugin::process(const Block& block) {
    const auto frames = static_cast<int32_t>(block.outputLeft.size());
    float* inputs[2] = {const_cast<float*>(block.inputLeft.data()),
                        const_cast<float*>(block.inputRight.data())};
    float* outputs[2] = {block.outputLeft.data(), block.outputRight.data()};
    float* nullChannels[2] = {nullptr, nullptr};
    AudioBusBuffers in{};
    in.numChannels = block.input == InputBus::NoChannels ? 0 : 2;
    in.channelBuffers32 = block.input == InputBus::Buffers        ? inputs
                          : block.input == InputBus::NullChannels ? nullChannels
                                                                  : nullptr;
    AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = outputs;
    ProcessContext context{};
    if (block.tempo > 0.0) {
        context.state = ProcessContext::kTempoValid;
        context.tempo = block.tempo;
    }
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = block.input == InputBus::NoBus ? 0 : 1;
    data.numOutputs = 1;
    data.inputs = block.input == InputBus::NoBus ? nullptr : &in;
    data.outputs = &out;
    data.inputParameterChanges = block.changes;
    data.outputParameterChanges = block.outputChanges;
    data.inputEvents = block.events;
    data.processContext = &context;
    return processorPart->process(data);
}

tresult Vst3Plugin::processInPlace(std::span<float> left, std::span<float> right, EventList* events,
                                   ParamChanges* changes, double tempo) {
    return process({left, right, left, right, events, changes, tempo});
}

std::vector<uint8_t> Vst3Plugin::componentState() {
    MemoryStream stream;
    if (componentPart->getState(&stream) != kResultOk)
        return {};
    return stream.data();
}

tresult Vst3Plugin::setComponentState(std::span<const uint8_t> bytes) {
    MemoryStream stream({bytes.begin(), bytes.end()});
    return componentPart->setState(&stream);
}

tresult Vst3Plugin::syncController(std::span<const uint8_t> bytes) {
    MemoryStream stream({bytes.begin(), bytes.end()});
    return controllerPart->setComponentState(&stream);
}

std::string Vst3Plugin::parameterTitle(ParamID id) {
    const int32_t count = controllerPart->getParameterCount();
    for (int32_t i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (controllerPart->getParameterInfo(i, info) == kResultOk && info.id == id)
            return narrow(info.title, 128);
    }
    return {};
}

std::string Vst3Plugin::parameterText(ParamID id, ParamValue value) {
    String128 text{};
    if (controllerPart->getParamStringByValue(id, value, text) != kResultOk)
        return {};
    return narrow(text, 128);
}

} // namespace vst3host

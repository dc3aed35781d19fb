// SPDX-License-Identifier: MIT
#include "host/ClapHost.h"

#include "host/ModuleLoader.h"

#include <algorithm>
#include <cstring>

namespace {

thread_local bool audioThread = false;

} // namespace

std::unique_ptr<ClapModule> ClapModule::load(const std::string& path, std::string* error) {
    auto fail = [&](void* module, const std::string& why) -> std::unique_ptr<ClapModule> {
        if (module)
            closeModule(module);
        if (error)
            *error = why;
        return nullptr;
    };
    void* module = openModule(path, error);
    if (!module)
        return nullptr;
    const auto* entry = static_cast<const clap::PluginEntry*>(findSymbol(module, "clap_entry"));
    if (!entry)
        return fail(module, path + " exports no clap_entry");
    if (!clap::isCompatible(entry->version))
        return fail(module, path + " speaks CLAP " + std::to_string(entry->version.major));
    if (!entry->init || !entry->init(path.c_str()))
        return fail(module, path + ": clap_entry.init refused");
    const auto* factory =
        static_cast<const clap::PluginFactory*>(entry->getFactory(clap::kPluginFactoryId));
    if (!factory) {
        entry->deinit();
        return fail(module, path + " has no plug-in factory");
    }
    return std::unique_ptr<ClapModule>(new ClapModule(module, entry, factory));
}

ClapModule::ClapModule(void* handle, const clap::PluginEntry* entry,
                       const clap::PluginFactory* factory)
    : handle(handle), pluginEntry(entry), pluginFactory(factory) {}

ClapModule::~ClapModule() {
    pluginEntry->deinit();
    closeModule(handle);
}

ClapEventList::ClapEventList() : record{this, &ClapEventList::sizeOf, &ClapEventList::get} {
    events.reserve(256);
}

namespace {
clap::EventHeader headerOf(uint32_t size, uint32_t time, uint16_t type) {
    return clap::EventHeader{size, time, clap::kCoreEventSpace, type, 0};
}
} // namespace

void ClapEventList::note(uint32_t time, uint16_t type, int16_t key, double velocity,
                         int16_t channel, int32_t noteId) {
    ClapEvent event{};
    event.note = {headerOf(sizeof(clap::NoteEvent), time, type), noteId, 0, channel, key, velocity};
    events.push_back(event);
}

void ClapEventList::midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2) {
    ClapEvent event{};
    event.midi = {
        headerOf(sizeof(clap::MidiEvent), time, clap::kEventMidi), 0, {status, data1, data2}};
    events.push_back(event);
}

void ClapEventList::param(uint32_t time, clap::Id id, double value, void* cookie) {
    ClapEvent event{};
    event.paramValue = {headerOf(sizeof(clap::ParamValueEvent), time, clap::kEventParamValue),
                        id,
                        cookie,
                        -1,
                        -1,
                        -1,
                        -1,
                        value};
    events.push_back(event);
}

void ClapEventList::gesture(uint32_t time, bool begin, clap::Id id) {
    ClapEvent event{};
    const uint16_t type = begin ? clap::kEventParamGestureBegin : clap::kEventParamGestureEnd;
    event.gesture = {headerOf(sizeof(clap::ParamGestureEvent), time, type), id};
    events.push_back(event);
}

uint32_t CLAPCALL ClapEventList::sizeOf(const clap::InputEvents* list) {
    return static_cast<uint32_t>(static_cast<const ClapEventList*>(list->context)->events.size());
}

const clap::EventHeader* CLAPCALL ClapEventList::get(const clap::InputEvents* list,
                                                     uint32_t index) {
    const auto& events = static_cast<const ClapEventList*>(list->context)->events;
    return index < events.size() ? &events[index].header : nullptr;
}

ClapOutputList::ClapOutputList(std::size_t capacity)
    : storage(capacity), record{this, &ClapOutputList::tryPush} {}

bool CLAPCALL ClapOutputList::tryPush(const clap::OutputEvents* list,
                                      const clap::EventHeader* event) {
    auto* self = static_cast<ClapOutputList*>(list->context);
    if (!event || event->size < sizeof(clap::EventHeader) || event->size > sizeof(ClapEvent) ||
        self->count == self->storage.size())
        return false;
    ClapEvent& slot = self->storage[self->count++];
    slot = ClapEvent{};
    std::memcpy(&slot, event, event->size);
    return true;
}

const clap::HostParams ClapHost::paramsExtension{
    [](const clap::Host* host, uint32_t) {
        of(host).checkMainThread();
        ++of(host).rescans;
    },
    [](const clap::Host* host, clap::Id, uint32_t) { of(host).checkMainThread(); },
    [](const clap::Host* host) {
        if (onAudioThread())
            ++of(host).wrongThreadCalls;
        ++of(host).flushRequests;
    }};

const clap::HostState ClapHost::stateExtension{[](const clap::Host* host) {
    of(host).checkMainThread();
    ++of(host).dirtyMarks;
}};

const clap::HostTimerSupport ClapHost::timerExtension{
    [](const clap::Host* host, uint32_t periodMs, clap::Id* id) {
        ClapHost& self = of(host);
        self.checkMainThread();
        if (!id)
            return false;
        *id = self.nextTimer++;
        self.registeredTimers.push_back({*id, periodMs});
        return true;
    },
    [](const clap::Host* host, clap::Id id) {
        ClapHost& self = of(host);
        self.checkMainThread();
        auto& timers = self.registeredTimers;
        const auto found = std::find_if(timers.begin(), timers.end(),
                                        [id](const Timer& timer) { return timer.id == id; });
        if (found == timers.end())
            return false;
        timers.erase(found);
        return true;
    }};

const clap::HostThreadCheck ClapHost::threadCheckExtension{
    [](const clap::Host* host) { return of(host).onMainThread(); },
    [](const clap::Host*) { return onAudioThread(); }};

const clap::HostGui ClapHost::guiExtension{
    [](const clap::Host* host) { of(host).checkMainThread(); },
    [](const clap::Host* host, uint32_t, uint32_t) {
        of(host).checkMainThread();
        ++of(host).resizeRequests;
        return true;
    },
    [](const clap::Host*) { return false; }, [](const clap::Host*) { return false; },
    [](const clap::Host* host, bool) { of(host).checkMainThread(); }};

const clap::HostLatency ClapHost::latencyExtension{
    [](const clap::Host* host) { of(host).checkMainThread(); }};

// The interface calls tail.changed from the audio thread.
const clap::HostTail ClapHost::tailExtension{[](const clap::Host* host) {
    ++of(host).tailChanges;
    if (!onAudioThread())
        ++of(host).wrongThreadCalls;
}};

ClapHost::ClapHost(Offers offers)
    : offers(offers), mainThread(std::this_thread::get_id()),
      host{clap::kVersion,
           this,
           "Kestra test host",
           "QNFS",
           "",
           "1.0",
           &ClapHost::extension,
           [](const clap::Host* host) { ++of(host).restartRequests; },
           [](const clap::Host* host) { ++of(host).processRequests; },
           [](const clap::Host* host) { ++of(host).callbackRequests; }} {}

ClapHost& ClapHost::of(const clap::Host* host) {
    return *static_cast<ClapHost*>(host->hostData);
}

void ClapHost::checkMainThread() {
    if (!onMainThread())
        ++wrongThreadCalls;
}

const void* CLAPCALL ClapHost::extension(const clap::Host* host, const char* id) {
    const ClapHost& self = of(host);
    const Offers& offers = self.offers;
    if (!id)
        return nullptr;
    const std::string_view name(id);
    if (offers.params && name == clap::kExtParams)
        return &paramsExtension;
    if (offers.state && name == clap::kExtState)
        return &stateExtension;
    if (offers.timerSupport && name == clap::kExtTimerSupport)
        return &timerExtension;
    if (offers.threadCheck && name == clap::kExtThreadCheck)
        return &threadCheckExtension;
    if (offers.gui && name == clap::kExtGui)
        return &guiExtension;
    if (offers.latency && name == clap::kExtLatency)
        return &latencyExtension;
    if (offers.tail && name == clap::kExtTail)
        return &tailExtension;
    return nullptr;
}

void ClapHost::fireTimers(const clap::Plugin* plugin) const {
    const auto* support = static_cast<const clap::PluginTimerSupport*>(
        plugin->extension(plugin, clap::kExtTimerSupport));
    if (!support)
        return;
    // A copy: the plug-in may register or unregister timers from inside on_timer.
    const std::vector<Timer> due = registeredTimers;
    for (const Timer& timer : due)
        support->onTimer(plugin, timer.id);
}

bool ClapHost::onAudioThread() {
    return audioThread;
}

ClapHost::AudioScope::AudioScope(bool audio) : previous(audioThread) {
    audioThread = audio;
}

ClapHost::AudioScope::~AudioScope() {
    audioThread = previous;
}

std::unique_ptr<ClapInstance> ClapInstance::create(const ClapModule& module, ClapHost& host,
                                                   const char* pluginId, std::string* error) {
    const clap::PluginFactory& factory = module.factory();
    const clap::Plugin* plugin = factory.createPlugin(&factory, host.record(), pluginId);
    if (!plugin) {
        if (error)
            *error = std::string("the factory made no plug-in for ") + pluginId;
        return nullptr;
    }
    if (!plugin->init(plugin)) {
        plugin->destroy(plugin);
        if (error)
            *error = "the plug-in's init refused";
        return nullptr;
    }
    return std::unique_ptr<ClapInstance>(new ClapInstance(host, plugin));
}

template <class Extension> const Extension* ClapInstance::find(const char* id) const {
    return static_cast<const Extension*>(instance->extension(instance, id));
}

ClapInstance::ClapInstance(ClapHost& host, const clap::Plugin* instance)
    : owner(host), instance(instance) {
    audioPorts = find<clap::PluginAudioPorts>(clap::kExtAudioPorts);
    notePorts = find<clap::PluginNotePorts>(clap::kExtNotePorts);
    params = find<clap::PluginParams>(clap::kExtParams);
    state = find<clap::PluginState>(clap::kExtState);
    gui = find<clap::PluginGui>(clap::kExtGui);
    timerSupport = find<clap::PluginTimerSupport>(clap::kExtTimerSupport);
    latency = find<clap::PluginLatency>(clap::kExtLatency);
    tail = find<clap::PluginTail>(clap::kExtTail);
}

ClapInstance::~ClapInstance() {
    if (isProcessing)
        stopProcessing();
    if (isActive)
        deactivate();
    instance->destroy(instance);
}

bool ClapInstance::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    isActive = instance->activate(instance, sampleRate, minFrames, maxFrames);
    return isActive;
}

void ClapInstance::deactivate() {
    instance->deactivate(instance);
    isActive = false;
}

bool ClapInstance::startProcessing() {
    ClapHost::AudioScope scope;
    isProcessing = instance->startProcessing(instance);
    return isProcessing;
}

void ClapInstance::stopProcessing() {
    ClapHost::AudioScope scope;
    instance->stopProcessing(instance);
    isProcessing = false;
}

void ClapInstance::reset() {
    ClapHost::AudioScope scope;
    instance->reset(instance);
}

int32_t ClapInstance::process(float* const* inputs, float* const* outputs, uint32_t frames,
                              const ClapEventList& events, const clap::TransportEvent* transport) {
    ClapHost::AudioScope scope;
    float* in[2] = {inputs[0], inputs[1]};
    float* out[2] = {outputs[0], outputs[1]};
    const clap::AudioBuffer input{in, nullptr, 2, 0, 0};
    clap::AudioBuffer output{out, nullptr, 2, 0, 0};
    const clap::Process block{-1, frames, transport,     &input,       &output,
                              1,  1,      events.list(), pushed.list()};
    return instance->process(instance, &block);
}

void ClapInstance::flush(const ClapEventList& events) {
    if (!params)
        return;
    ClapHost::AudioScope scope(isActive);
    params->flush(instance, events.list(), pushed.list());
}

uint32_t ClapInstance::paramCount() const {
    return params ? params->count(instance) : 0;
}

bool ClapInstance::paramInfo(uint32_t index, clap::ParamInfo* info) const {
    return params && params->info(instance, index, info);
}

bool ClapInstance::paramValue(clap::Id id, double* value) const {
    return params && params->value(instance, id, value);
}

std::string ClapInstance::paramText(clap::Id id, double value) const {
    char text[clap::kNameSize] = {};
    if (!params || !params->valueToText(instance, id, value, text, sizeof text))
        return {};
    return std::string(text, strnlen(text, sizeof text));
}

namespace {

struct WriteTarget {
    std::vector<uint8_t>* bytes;
    std::size_t limit;
};

struct ReadSource {
    std::span<const uint8_t> bytes;
    std::size_t position;
    std::size_t limit;
    std::size_t failAfter;
};

} // namespace

bool ClapInstance::saveState(std::vector<uint8_t>* bytes, std::size_t writeLimit) const {
    if (!state)
        return false;
    bytes->clear();
    WriteTarget target{bytes, std::max<std::size_t>(writeLimit, 1)};
    const clap::OutputStream stream{
        &target, [](const clap::OutputStream* stream, const void* buffer, uint64_t size) {
            auto* target = static_cast<WriteTarget*>(stream->context);
            const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(size, target->limit));
            const auto* data = static_cast<const uint8_t*>(buffer);
            target->bytes->insert(target->bytes->end(), data, data + n);
            return static_cast<int64_t>(n);
        }};
    return state->save(instance, &stream);
}

bool ClapInstance::loadState(std::span<const uint8_t> bytes, std::size_t readLimit,
                             std::size_t failAfter) const {
    if (!state)
        return false;
    ReadSource source{bytes, 0, std::max<std::size_t>(readLimit, 1), failAfter};
    const clap::InputStream stream{
        &source, [](const clap::InputStream* stream, void* buffer, uint64_t size) -> int64_t {
            auto* source = static_cast<ReadSource*>(stream->context);
            if (source->position >= source->failAfter)
                return -1;
            const std::size_t left = source->bytes.size() - source->position;
            const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(
                {size, left, source->limit, source->failAfter - source->position}));
            if (n > 0)
                std::memcpy(buffer, source->bytes.data() + source->position, n);
            source->position += n;
            return static_cast<int64_t>(n);
        }};
    return state->load(instance, &stream);
}

clap::TransportEvent ClapInstance::transportAt(double tempo) {
    clap::TransportEvent transport{};
    transport.header = {sizeof transport, 0, clap::kCoreEventSpace, clap::kEventTransport, 0};
    transport.flags =
        clap::kTransportHasTempo | clap::kTransportIsPlaying | clap::kTransportHasTimeSignature;
    transport.tempo = tempo;
    transport.timeSignatureNumerator = 4;
    transport.timeSignatureDenominator = 4;
    return transport;
}

// SPDX-License-Identifier: MIT
#include "host/PluginHost.h"

#include "host/ClapEffect.h"
#include "host/ModuleLoader.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// The host whose plug-in is being created on this thread: during the entry call the plug-in
// calls back before the host knows its AEffect record.
thread_local PluginHost* openingHost = nullptr;

} // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string* error) {
    void* module = openModule(path, error);
    if (!module)
        return nullptr;
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (void* symbol = findSymbol(module, name))
            return std::unique_ptr<PluginLibrary>(
                new PluginLibrary(module, reinterpret_cast<EntryProc>(symbol), name));
    }
    const bool clap = findSymbol(module, "clap_entry") != nullptr;
    closeModule(module);
    if (clap) {
        std::string why;
        if (auto clapModule = ClapModule::load(path, &why))
            return std::unique_ptr<PluginLibrary>(new PluginLibrary(std::move(clapModule)));
        if (error)
            *error = why;
        return nullptr;
    }
    if (error)
        *error = path + " has no VST 2 entry point (VSTPluginMain or main)";
    return nullptr;
}

PluginLibrary::PluginLibrary(void* handle, EntryProc entryPoint, std::string foundName)
    : handle(handle), entryPoint(entryPoint), foundName(std::move(foundName)) {}

PluginLibrary::PluginLibrary(std::unique_ptr<ClapModule> clapModule)
    : handle(nullptr), entryPoint(nullptr), foundName("clap_entry"),
      clapModule(std::move(clapModule)) {}

PluginLibrary::~PluginLibrary() {
    clapModule.reset();
    if (handle)
        closeModule(handle);
}

AEffect* PluginLibrary::create(audioMasterCallback callback) const {
    return clapModule ? ClapEffect::open(*clapModule, callback) : entryPoint(callback);
}

PluginHost::PluginHost(const PluginLibrary& library) : library(library) {
    setTempo(120.0);
}

PluginHost::~PluginHost() {
    close();
}

AEffect* PluginHost::open() {
    openingHost = this;
    instance = library.create(&PluginHost::callback);
    openingHost = nullptr;
    if (instance && instance->magic != vst2::kEffectMagic)
        instance = nullptr;
    if (instance)
        instance->user = this;
    return instance;
}

intptr_t PluginHost::close() {
    if (!instance)
        return 0;
    const intptr_t answer = instance->dispatcher(instance, effClose, 0, 0, nullptr, 0.0f);
    instance = nullptr;
    return answer;
}

intptr_t PluginHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return instance->dispatcher(instance, opcode, index, value, ptr, opt);
}

void PluginHost::processReplacing(float** inputs, float** outputs, int32_t frames) {
    instance->processReplacing(instance, inputs, outputs, frames);
}

void PluginHost::process(float** inputs, float** outputs, int32_t frames) {
    instance->process(instance, inputs, outputs, frames);
}

void PluginHost::setParameter(int32_t index, float value) {
    instance->setParameter(instance, index, value);
}

float PluginHost::getParameter(int32_t index) {
    return instance->getParameter(instance, index);
}

VstMidiEvent PluginHost::midiEvent(int32_t deltaFrames, uint8_t status, uint8_t data1,
                                   uint8_t data2) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}

std::string PluginHost::text(int32_t opcode, int32_t index, std::size_t capacity) {
    std::string buffer(capacity, '\0');
    dispatch(opcode, index, 0, buffer.data());
    return std::string(buffer.c_str());
}

intptr_t PluginHost::sendEvents(std::span<const VstMidiEvent> events) {
    // VstEvents is declared with two pointers; the host allocates room for as many as it sends.
    eventCopies.assign(events.begin(), events.end());
    const std::size_t pointers = std::max<std::size_t>(events.size(), 2);
    eventList.assign(offsetof(VstEvents, events) + pointers * sizeof(VstEvent*), std::byte{0});
    auto* list = reinterpret_cast<VstEvents*>(eventList.data());
    list->numEvents = static_cast<int32_t>(events.size());
    list->reserved = 0;
    auto** slots = reinterpret_cast<VstEvent**>(eventList.data() + offsetof(VstEvents, events));
    for (std::size_t i = 0; i < eventCopies.size(); ++i)
        slots[i] = reinterpret_cast<VstEvent*>(&eventCopies[i]);
    return dispatch(effProcessEvents, 0, 0, list);
}

std::vector<uint8_t> PluginHost::getChunk(bool program) {
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

bool PluginHost::setChunk(std::span<const uint8_t> data, bool program) {
    // The interface passes the data through a non-const pointer; the plug-in only reads it.
    std::vector<uint8_t> copy(data.begin(), data.end());
    return dispatch(effSetChunk, program ? 1 : 0, static_cast<intptr_t>(copy.size()),
                    copy.data()) != 0;
}

void PluginHost::setTempo(double bpm) {
    timeInfo.tempo = bpm;
    timeInfo.sampleRate = static_cast<double>(sampleRateAnswer);
    timeInfo.flags |= kVstTempoValid;
}

int PluginHost::callCount(int32_t opcode) const {
    return opcode >= 0 && opcode < kCountedOpcodes ? counts[opcode].load() : 0;
}

std::vector<AutomationCall> PluginHost::automationCalls() const {
    std::lock_guard<std::mutex> lock(automationMutex);
    return automation;
}

std::vector<EditCall> PluginHost::editCalls() const {
    std::lock_guard<std::mutex> lock(automationMutex);
    return edits;
}

void PluginHost::clearCalls() {
    for (auto& count : counts)
        count = 0;
    std::lock_guard<std::mutex> lock(automationMutex);
    automation.clear();
    edits.clear();
}

intptr_t VSTCALLBACK PluginHost::callback(AEffect* effect, int32_t opcode, int32_t index,
                                          intptr_t value, void*, float opt) {
    PluginHost* host =
        effect && effect->user ? static_cast<PluginHost*>(effect->user) : openingHost;
    return host ? host->answer(opcode, index, value, opt) : 0;
}

intptr_t PluginHost::answer(int32_t opcode, int32_t index, intptr_t, float opt) {
    if (opcode >= 0 && opcode < kCountedOpcodes)
        counts[opcode].fetch_add(1, std::memory_order_relaxed);
    switch (opcode) {
    case audioMasterVersion:
        return versionAnswer;
    case audioMasterAutomate: {
        {
            std::lock_guard<std::mutex> lock(automationMutex);
            automation.push_back({index, opt});
            edits.push_back({opcode, index, opt});
        }
        if (onAutomate)
            onAutomate({index, opt});
        return 0;
    }
    case audioMasterBeginEdit:
    case audioMasterEndEdit: {
        std::lock_guard<std::mutex> lock(automationMutex);
        edits.push_back({opcode, index, 0.0f});
        return 0;
    }
    case audioMasterGetTime:
        return answerTime ? reinterpret_cast<intptr_t>(&timeInfo) : 0;
    case audioMasterGetBlockSize:
        return blockSizeAnswer;
    case audioMasterGetSampleRate:
        return sampleRateAnswer;
    default:
        return 0;
    }
}

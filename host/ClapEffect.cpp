// SPDX-License-Identifier: MIT
#include "host/ClapEffect.h"

#include "core/RepeatInstance.h"
#include "plugin/Descriptor.h"
#include "plugin/StateCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t kParameterNameSize = 32;

// A VST 2 id for another CLAP plug-in: the FNV-1a hash of its CLAP id.
int32_t idFor(const char* clapId) {
    uint32_t hash = 2166136261u;
    for (const char* c = clapId; *c; ++c)
        hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    return static_cast<int32_t>(hash);
}

// Cut to capacity - 1 characters and terminated.
void copyText(void* destination, const char* text, std::size_t capacity) {
    if (!destination || capacity == 0)
        return;
    const std::size_t length = strnlen(text, capacity - 1);
    std::memcpy(destination, text, length);
    static_cast<char*>(destination)[length] = 0;
}

} // namespace

AEffect* ClapEffect::open(const ClapModule& module, audioMasterCallback hostCallback) {
    const clap::PluginDescriptor* descriptor = module.descriptor(0);
    if (!descriptor || !descriptor->id)
        return nullptr;
    auto* self = new ClapEffect(hostCallback, nullptr,
                                std::strcmp(descriptor->id, kPluginDescriptor.clapId) == 0);
    self->instance = ClapInstance::create(module, self->clapHost, descriptor->id, nullptr);
    if (!self->instance) {
        delete self;
        return nullptr;
    }
    for (uint32_t i = 0; i < self->instance->paramCount(); ++i) {
        clap::ParamInfo info{};
        if (!self->instance->paramInfo(i, &info))
            break;
        self->parameters.push_back(info);
    }
    const clap::Plugin* plugin = self->instance->plugin();
    auto channels = [&](bool input) {
        uint32_t total = 0;
        const clap::PluginAudioPorts* ports = self->instance->audioPorts;
        for (uint32_t p = 0; ports && p < ports->count(plugin, input); ++p) {
            clap::AudioPortInfo info{};
            if (ports->get(plugin, p, input, &info))
                total += info.channelCount;
        }
        return static_cast<int32_t>(total);
    };
    AEffect& e = self->effect;
    e.magic = vst2::kEffectMagic;
    e.object = self;
    e.dispatcher = [](AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                      float opt) -> intptr_t {
        ClapEffect* face = of(effect);
        return face ? face->dispatch(opcode, index, value, ptr, opt) : 0;
    };
    e.process = [](AEffect* effect, float** inputs, float** outputs, int32_t frames) {
        if (ClapEffect* face = of(effect))
            face->process(inputs, outputs, frames);
    };
    e.processReplacing = e.process;
    e.setParameter = [](AEffect* effect, int32_t index, float value) {
        if (ClapEffect* face = of(effect))
            face->setParameter(index, value);
    };
    e.getParameter = [](AEffect* effect, int32_t index) {
        ClapEffect* face = of(effect);
        return face ? face->getParameter(index) : 0.0f;
    };
    e.numPrograms = self->kestra ? RepeatInstance::programCount() : 1;
    e.numParams = static_cast<int32_t>(self->parameters.size());
    e.numInputs = channels(true);
    e.numOutputs = channels(false);
    e.flags = effFlagsCanReplacing | (self->instance->state ? effFlagsProgramChunks : 0);
    e.uniqueID = self->kestra ? kPluginDescriptor.vst2UniqueId : idFor(descriptor->id);
    e.version = 1;
    return &e;
}

ClapEffect::ClapEffect(audioMasterCallback hostCallback, std::unique_ptr<ClapInstance> instance,
                       bool isKestra)
    : hostCallback(hostCallback), instance(std::move(instance)), kestra(isKestra) {}

ClapEffect* ClapEffect::of(AEffect* effect) {
    return effect ? static_cast<ClapEffect*>(effect->object) : nullptr;
}

double ClapEffect::clapValue(int32_t index, float value) const {
    const clap::ParamInfo& info = parameters[static_cast<std::size_t>(index)];
    const bool menu = info.flags & clap::kParamIsEnum;
    if (kestra && menu) {
        // The entry Kestra's engine plays for this VST 2 value (a value that plays none, the
        // first).
        const int32_t entry = menuEntryOf(static_cast<int32_t>(info.id), value * kMenuScale);
        return std::clamp(static_cast<double>(entry), 0.0, info.maxValue);
    }
    return info.minValue + static_cast<double>(value) * (info.maxValue - info.minValue);
}

float ClapEffect::faceValue(int32_t index, double value) const {
    const clap::ParamInfo& info = parameters[static_cast<std::size_t>(index)];
    const bool menu = info.flags & clap::kParamIsEnum;
    if (kestra && menu)
        return RepeatInstance::menuEntryValue(static_cast<int32_t>(value));
    const double range = info.maxValue - info.minValue;
    return range > 0.0 ? static_cast<float>((value - info.minValue) / range) : 0.0f;
}

void ClapEffect::setParameter(int32_t index, float value) {
    if (index < 0 || index >= effect.numParams)
        return;
    const double target = clapValue(index, value);
    const clap::Id id = parameters[static_cast<std::size_t>(index)].id;
    if (instance->processing()) {
        pending.param(0, id, target);
        return;
    }
    ClapEventList change;
    change.param(0, id, target);
    instance->flush(change);
}

float ClapEffect::getParameter(int32_t index) {
    if (index < 0 || index >= effect.numParams)
        return 0.0f;
    double value = 0.0;
    if (!instance->paramValue(parameters[static_cast<std::size_t>(index)].id, &value))
        return 0.0f;
    return faceValue(index, value);
}

bool ClapEffect::start() {
    if (instance->active())
        return true;
    return instance->activate(sampleRate, 1, static_cast<uint32_t>(std::max(blockSize, 1))) &&
           instance->startProcessing();
}

void ClapEffect::stop() {
    if (instance->processing())
        instance->stopProcessing();
    if (instance->active())
        instance->deactivate();
}

void ClapEffect::process(float** inputs, float** outputs, int32_t frames) {
    if (!inputs || !outputs || frames <= 0 || !instance->processing())
        return;
    clap::TransportEvent transport = ClapInstance::transportAt(0.0);
    transport.flags = 0;
    const auto* time = reinterpret_cast<const VstTimeInfo*>(
        hostCallback ? hostCallback(&effect, audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f)
                     : 0);
    if (time && (time->flags & kVstTempoValid)) {
        transport.flags = clap::kTransportHasTempo | clap::kTransportIsPlaying;
        transport.tempo = time->tempo;
    }
    instance->process(inputs, outputs, static_cast<uint32_t>(frames), pending, &transport);
    pending.clear();
    instance->output().clear();
}

bool ClapEffect::kestraBank(std::vector<uint8_t>* bank, int32_t* program) {
    std::vector<uint8_t> state;
    if (!instance->saveState(&state))
        return false;
    bank->resize(kBankChunkSize);
    return StateCodec::decode(std::as_bytes(std::span(state)),
                              reinterpret_cast<std::byte*>(bank->data()), program);
}

int32_t ClapEffect::kestraProgram() {
    std::vector<uint8_t> bank;
    int32_t program = 0;
    return kestraBank(&bank, &program) ? std::max(program, 0) : 0;
}

// Kestra.clap has no program call; its state carries the current program, so the program is
// chosen by loading its own bank back as a state with another current program.
void ClapEffect::setKestraProgram(int32_t program) {
    std::vector<uint8_t> bank;
    int32_t current = 0;
    if (!kestraBank(&bank, &current))
        return;
    const std::vector<std::byte> state =
        StateCodec::encode(reinterpret_cast<const std::byte*>(bank.data()), program);
    if (!state.empty())
        instance->loadState({reinterpret_cast<const uint8_t*>(state.data()), state.size()});
}

// Kestra's bank chunk is the VST 2 bank its state holds; a bank handed to it is a state it
// loads as it is (its current program stays).
intptr_t ClapEffect::getChunk(void** data) {
    int32_t program = 0;
    if (!data || !(kestra ? kestraBank(&chunk, &program) : instance->saveState(&chunk)))
        return 0;
    *data = chunk.data();
    return static_cast<intptr_t>(chunk.size());
}

bool ClapEffect::setChunk(const void* data, intptr_t size) {
    if (!data || size <= 0)
        return false;
    return instance->loadState({static_cast<const uint8_t*>(data), static_cast<std::size_t>(size)});
}

intptr_t ClapEffect::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    const clap::Plugin* plugin = instance->plugin();
    const bool isParameter = index >= 0 && index < effect.numParams;
    switch (opcode) {
    case effClose:
        stop();
        delete this;
        return 1;
    case effSetSampleRate:
        if (opt > 0.0f)
            sampleRate = opt;
        return 0;
    case effSetBlockSize:
        if (value > 0)
            blockSize = static_cast<int32_t>(value);
        return 0;
    case effMainsChanged:
        if (value)
            return start() ? 1 : 0;
        stop();
        return 0;
    case effGetProgram:
        return kestra ? kestraProgram() : 0;
    case effSetProgram:
        if (kestra && value >= 0 && value < RepeatInstance::programCount())
            setKestraProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgramName:
    case effGetParamLabel:
        copyText(ptr, "", kVstMaxParamStrLen);
        return 0;
    case effGetProgramNameIndexed:
        copyText(ptr, "", kVstMaxProgNameLen);
        return index == 0 ? 1 : 0;
    case effGetParamName:
        // As wide as Kestra's own VST 2 names.
        if (isParameter)
            copyText(ptr, parameters[static_cast<std::size_t>(index)].name, kParameterNameSize);
        return 0;
    case effGetParamDisplay:
        if (isParameter) {
            double current = 0.0;
            const clap::Id id = parameters[static_cast<std::size_t>(index)].id;
            instance->paramValue(id, &current);
            copyText(ptr, instance->paramText(id, current).c_str(), kVstMaxParamStrLen);
        }
        return 0;
    case effCanBeAutomated:
        return isParameter ? 1 : 0;
    case effGetChunk:
        return index == 0 ? getChunk(static_cast<void**>(ptr)) : 0;
    case effSetChunk:
        return index == 0 && setChunk(ptr, value) ? 1 : 0;
    case effProcessEvents: {
        const auto* events = static_cast<const VstEvents*>(ptr);
        for (int32_t i = 0; events && i < events->numEvents; ++i) {
            const VstEvent* event = events->events[i];
            if (!event || event->type != kVstMidiType)
                continue;
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            pending.midi(static_cast<uint32_t>(std::max(midi->deltaFrames, 0)),
                         static_cast<uint8_t>(midi->midiData[0]),
                         static_cast<uint8_t>(midi->midiData[1]),
                         static_cast<uint8_t>(midi->midiData[2]));
        }
        return 1;
    }
    case effGetEffectName:
    case effGetProductString:
        copyText(ptr, plugin->descriptor->name, kVstMaxEffectNameLen);
        return 1;
    case effGetVendorString:
        copyText(ptr, plugin->descriptor->vendor ? plugin->descriptor->vendor : "",
                 kVstMaxVendorStrLen);
        return 1;
    case effCanDo: {
        const char* text = static_cast<const char*>(ptr);
        const bool notes = instance->notePorts && instance->notePorts->count(plugin, true) > 0;
        const bool midi = text && (std::strcmp(text, "receiveVstEvents") == 0 ||
                                   std::strcmp(text, "receiveVstMidiEvent") == 0);
        return midi && notes ? 1 : -1;
    }
    case effGetVstVersion:
        return 2400;
    default:
        return 0;
    }
}

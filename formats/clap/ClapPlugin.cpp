// SPDX-License-Identifier: MIT
#include "formats/clap/ClapPlugin.h"

#include "formats/clap/ClapState.h"

#include "KestraVersion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char* kFeatures[] = {clap::kFeatureAudioEffect, clap::kFeatureStereo, nullptr};

void copyText(char* destination, const char* text, std::size_t capacity) {
    std::snprintf(destination, capacity, "%s", text);
}

// The core's queue holds kEventQueueSize events; a block with more than half as many is cut
// before the event that would not fit, so the queue never overflows.
constexpr uint32_t kEventsPerCut = kEventQueueSize / 2;

constexpr uint8_t kMidiNoteOff = 0x80;
constexpr uint8_t kMidiNoteOn = 0x90;

// A CLAP note as the MIDI message the core takes: note-on velocity 0..1 becomes 1..127 (a note-on
// stays a note-on), a note-off or choke becomes a note-off. A note-off's key or channel outside
// MIDI's range (a wildcard) becomes 0: the engine's note-off does not look at the key. A note-on
// needs a key 0..127 (false otherwise: it is not played).
bool noteAsMidi(const clap::NoteEvent& note, bool on, uint8_t* midi) {
    const bool validKey = note.key >= 0 && note.key < 128;
    if (on && !validKey)
        return false;
    const uint8_t channel = note.channel >= 0 && note.channel < 16 ? uint8_t(note.channel) : 0;
    midi[0] = (on ? kMidiNoteOn : kMidiNoteOff) | channel;
    midi[1] = validKey ? uint8_t(note.key) : 0;
    double velocity = std::isfinite(note.velocity) ? note.velocity : 0.0;
    velocity = std::clamp(velocity, 0.0, 1.0);
    midi[2] = on ? uint8_t(std::max(1L, std::lround(velocity * 127.0))) : 0;
    return true;
}

// An event of the core event space whose stated size covers the record it is read as.
bool isOurs(const clap::EventHeader* event, uint32_t minimumSize) {
    return event && event->spaceId == clap::kCoreEventSpace && event->size >= minimumSize;
}

} // namespace

const clap::PluginDescriptor ClapPlugin::descriptor{
    clap::kVersion,
    "com.qnfs.kestra",
    "Kestra",
    "QNFS",
    "",
    "",
    "",
    kVersionText,
    "Stereo repeat effect: replays a tempo-synchronised or pitched slice of its input",
    kFeatures};

ClapPlugin* ClapPlugin::create(const clap::Host* host) {
    auto* plugin = new (std::nothrow) ClapPlugin(host);
    if (plugin && !plugin->instance.isUsable()) {
        delete plugin;
        return nullptr;
    }
    return plugin;
}

ClapPlugin* ClapPlugin::of(const clap::Plugin* plugin) {
    return plugin ? static_cast<ClapPlugin*>(plugin->pluginData) : nullptr;
}

ClapPlugin::ClapPlugin(const clap::Host* host)
    : host(host), plugin{&descriptor,
                         this,
                         [](const clap::Plugin* p) { return of(p) && of(p)->init(); },
                         [](const clap::Plugin* p) { delete of(p); },
                         [](const clap::Plugin* p, double rate, uint32_t minFrames,
                            uint32_t maxFrames) {
                             return of(p) && of(p)->activate(rate, minFrames, maxFrames);
                         },
                         [](const clap::Plugin* p) {
                             if (ClapPlugin* self = of(p))
                                 self->active.store(false, std::memory_order_release);
                         },
                         [](const clap::Plugin* p) {
                             ClapPlugin* self = of(p);
                             if (!self || !self->active.load(std::memory_order_acquire))
                                 return false;
                             self->processing.store(true, std::memory_order_release);
                             return true;
                         },
                         [](const clap::Plugin* p) {
                             if (ClapPlugin* self = of(p))
                                 self->processing.store(false, std::memory_order_release);
                         },
                         [](const clap::Plugin* p) {
                             if (ClapPlugin* self = of(p))
                                 self->reset();
                         },
                         [](const clap::Plugin* p, const clap::Process* block) -> int32_t {
                             ClapPlugin* self = of(p);
                             return self && block ? self->process(*block) : clap::kProcessError;
                         },
                         [](const clap::Plugin* p, const char* id) -> const void* {
                             return of(p) && id ? of(p)->extension(id) : nullptr;
                         },
                         [](const clap::Plugin*) {}},
      editor(instance, parameters, processing) {
    instance.setEditorHost(&editor);
}

bool ClapPlugin::init() {
    if (!host || !host->extension)
        return false;
    hostParams = static_cast<const clap::HostParams*>(host->extension(host, clap::kExtParams));
    if (hostParams && !hostParams->rescan)
        hostParams = nullptr;
    editor.connect(host);
    return true;
}

bool ClapPlugin::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    if (active.load(std::memory_order_acquire) || !std::isfinite(sampleRate) || sampleRate <= 0.0 ||
        maxFrames == 0 || minFrames > maxFrames || maxFrames > uint32_t(INT32_MAX))
        return false;
    instance.activate(sampleRate, static_cast<int32_t>(maxFrames));
    active.store(true, std::memory_order_release);
    return true;
}

// The engine's own reset, as the controller 123 gives it, at the next block's first sample:
// repeats stop and held notes are forgotten. The capture rings go on recording.
void ClapPlugin::reset() {
    constexpr uint8_t kController = 0xB0, kAllNotesOff = 123;
    instance.queueMidi(0, kController, kAllNotesOff, 0);
}

int32_t ClapPlugin::process(const clap::Process& block) {
    if (!active.load(std::memory_order_relaxed) || block.audioOutputCount < 1 ||
        !block.audioOutputs || block.audioOutputs[0].channelCount < 2 ||
        !block.audioOutputs[0].data32 || !block.audioOutputs[0].data32[0] ||
        !block.audioOutputs[0].data32[1] || block.frameCount > uint32_t(INT32_MAX))
        return clap::kProcessError;
    const uint32_t frames = block.frameCount;
    float* outputs[2] = {block.audioOutputs[0].data32[0], block.audioOutputs[0].data32[1]};
    const clap::AudioBuffer* input = block.audioInputCount > 0 ? block.audioInputs : nullptr;
    float* inputs[2] = {outputs[0], outputs[1]};
    if (input && input->channelCount >= 2 && input->data32 && input->data32[0] &&
        input->data32[1]) {
        inputs[0] = input->data32[0];
        inputs[1] = input->data32[1];
    } else {
        // No stereo input: the plug-in hears silence, processed in place.
        std::fill_n(outputs[0], frames, 0.0f);
        std::fill_n(outputs[1], frames, 0.0f);
    }
    if (block.outEvents)
        editor.sendEdits(*block.outEvents);
    if (frames == 0) {
        // No audio: only the parameter events have something to do.
        if (block.inEvents)
            applyParameterEvents(*block.inEvents);
        return clap::kProcessContinue;
    }

    const clap::TransportEvent* transport = block.transport;
    // Without a tempo the instance keeps the last one it had.
    const double tempo =
        transport && (transport->flags & clap::kTransportHasTempo) ? transport->tempo : 0.0;

    // The block is cut only where the core's queues would overflow; otherwise the core cuts it
    // at every event's sample itself.
    uint32_t done = 0;
    uint32_t queued = 0;
    auto renderUntil = [&](uint32_t end) {
        const float* in[2] = {inputs[0] + done, inputs[1] + done};
        float* out[2] = {outputs[0] + done, outputs[1] + done};
        instance.process(in, out, static_cast<int32_t>(end - done), tempo);
        done = end;
    };
    const clap::InputEvents* events = block.inEvents;
    const uint32_t count = events && events->size && events->get ? events->size(events) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap::EventHeader* event = events->get(events, i);
        if (!isOurs(event, sizeof(clap::EventHeader)))
            continue;
        // An event past the block (a host's error) is taken at the block's last sample.
        const uint32_t time = std::clamp(event->time, done, frames - 1);
        if (queued == kEventsPerCut && time > done) {
            renderUntil(time);
            queued = 0;
        }
        if (queued == kEventsPerCut)
            continue;
        const auto offset = static_cast<int32_t>(time - done);
        switch (event->type) {
        case clap::kEventNoteOn:
        case clap::kEventNoteOff:
        case clap::kEventNoteChoke: {
            if (!isOurs(event, sizeof(clap::NoteEvent)))
                break;
            const auto& note = *reinterpret_cast<const clap::NoteEvent*>(event);
            if (note.portIndex != 0 && note.portIndex != -1) // our one port, or any port
                break;
            uint8_t midi[3];
            if (!noteAsMidi(note, event->type == clap::kEventNoteOn, midi))
                break;
            instance.queueMidi(offset, midi[0], midi[1], midi[2]);
            ++queued;
            break;
        }
        case clap::kEventMidi: {
            if (!isOurs(event, sizeof(clap::MidiEvent)))
                break;
            const auto& midi = *reinterpret_cast<const clap::MidiEvent*>(event);
            if (midi.portIndex != 0)
                break;
            instance.queueMidi(offset, midi.data[0], midi.data[1], midi.data[2]);
            ++queued;
            break;
        }
        case clap::kEventParamValue: {
            if (!isOurs(event, sizeof(clap::ParamValueEvent)))
                break;
            const auto& change = *reinterpret_cast<const clap::ParamValueEvent*>(event);
            if (!ClapParameters::isParameter(change.paramId))
                break;
            instance.queueParameter(offset, static_cast<int32_t>(change.paramId),
                                    parameters.instanceValue(change.paramId, change.value));
            ++queued;
            break;
        }
        default:
            break;
        }
    }
    if (frames > done)
        renderUntil(frames);
    // The capture rings record all the time, silence included: a host that stopped calling
    // during quiet input would make a later repeat replay older audio. Hence no sleep status.
    return clap::kProcessContinue;
}

void ClapPlugin::applyParameterEvents(const clap::InputEvents& events) {
    const uint32_t count = events.size && events.get ? events.size(&events) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap::EventHeader* event = events.get(&events, i);
        if (!isOurs(event, sizeof(clap::ParamValueEvent)) || event->type != clap::kEventParamValue)
            continue;
        const auto& change = *reinterpret_cast<const clap::ParamValueEvent*>(event);
        if (ClapParameters::isParameter(change.paramId))
            instance.setParameter(static_cast<int32_t>(change.paramId),
                                  parameters.instanceValue(change.paramId, change.value));
    }
}

void ClapPlugin::flush(const clap::InputEvents* in, const clap::OutputEvents* out) {
    if (in)
        applyParameterEvents(*in);
    if (out)
        editor.sendEdits(*out);
}

const clap::PluginAudioPorts ClapPlugin::audioPorts{
    [](const clap::Plugin*, bool) -> uint32_t { return 1; },
    [](const clap::Plugin*, uint32_t index, bool isInput, clap::AudioPortInfo* info) {
        if (index != 0 || !info)
            return false;
        *info = clap::AudioPortInfo{};
        info->id = 0;
        copyText(info->name, isInput ? "Input" : "Output", sizeof info->name);
        info->flags = clap::kAudioPortIsMain;
        info->channelCount = 2;
        info->portType = clap::kPortStereo;
        info->inPlacePair = 0; // input 0 and output 0 may share their buffers
        return true;
    }};

const clap::PluginNotePorts ClapPlugin::notePorts{
    [](const clap::Plugin*, bool isInput) -> uint32_t { return isInput ? 1 : 0; },
    [](const clap::Plugin*, uint32_t index, bool isInput, clap::NotePortInfo* info) {
        if (index != 0 || !isInput || !info)
            return false;
        *info = clap::NotePortInfo{};
        info->id = 0;
        info->supportedDialects = clap::kNoteDialectClap | clap::kNoteDialectMidi;
        info->preferredDialect = clap::kNoteDialectClap;
        copyText(info->name, "Notes", sizeof info->name);
        return true;
    }};

const clap::PluginParams ClapPlugin::params{
    [](const clap::Plugin*) { return ClapParameters::count(); },
    [](const clap::Plugin* p, uint32_t index, clap::ParamInfo* info) {
        return of(p) && of(p)->parameters.info(index, info);
    },
    [](const clap::Plugin* p, clap::Id id, double* value) {
        if (!of(p) || !value || !ClapParameters::isParameter(id))
            return false;
        *value = of(p)->parameters.hostValue(id);
        return true;
    },
    [](const clap::Plugin* p, clap::Id id, double value, char* text, uint32_t capacity) {
        return of(p) && of(p)->parameters.text(id, value, text, capacity);
    },
    [](const clap::Plugin* p, clap::Id id, const char* text, double* value) {
        return of(p) && of(p)->parameters.parse(id, text, value);
    },
    [](const clap::Plugin* p, const clap::InputEvents* in, const clap::OutputEvents* out) {
        if (ClapPlugin* self = of(p))
            self->flush(in, out);
    }};

const clap::PluginState ClapPlugin::state{
    [](const clap::Plugin* p, const clap::OutputStream* stream) {
        return of(p) && stream && clapstate::save(of(p)->instance, *stream);
    },
    [](const clap::Plugin* p, const clap::InputStream* stream) {
        ClapPlugin* self = of(p);
        if (!self || !stream || !clapstate::load(self->instance, *stream))
            return false;
        if (self->hostParams)
            self->hostParams->rescan(self->host, clap::kParamRescanValues);
        return true;
    }};

const clap::PluginLatency ClapPlugin::latency{[](const clap::Plugin*) -> uint32_t { return 0; }};

// A repeat lasts while its note or switch is held and stops at once when released: nothing
// sounds after the input and the notes have ended.
const clap::PluginTail ClapPlugin::tail{[](const clap::Plugin*) -> uint32_t { return 0; }};

ClapEditor* ClapPlugin::editorOf(const clap::Plugin* plugin) {
    ClapPlugin* self = of(plugin);
    return self ? &self->editor : nullptr;
}

const clap::PluginGui ClapPlugin::gui{
    [](const clap::Plugin* p, const char* api, bool floating) {
        return editorOf(p) && editorOf(p)->isApiSupported(api, floating);
    },
    [](const clap::Plugin*, const char** api, bool* floating) {
        if (!api || !floating)
            return false;
        *api = ClapEditor::kWindowApi;
        *floating = false;
        return true;
    },
    [](const clap::Plugin* p, const char* api, bool floating) {
        return editorOf(p) && editorOf(p)->create(api, floating);
    },
    [](const clap::Plugin* p) {
        if (editorOf(p))
            editorOf(p)->destroy();
    },
    [](const clap::Plugin*, double) { return false; },
    [](const clap::Plugin* p, uint32_t* width, uint32_t* height) {
        return editorOf(p) && editorOf(p)->size(width, height);
    },
    [](const clap::Plugin*) { return false; },
    [](const clap::Plugin*, clap::GuiResizeHints*) { return false; },
    [](const clap::Plugin*, uint32_t*, uint32_t*) { return false; },
    [](const clap::Plugin* p, uint32_t width, uint32_t height) {
        return editorOf(p) && editorOf(p)->setSize(width, height);
    },
    [](const clap::Plugin* p, const clap::Window* window) {
        return editorOf(p) && editorOf(p)->setParent(window);
    },
    [](const clap::Plugin*, const clap::Window*) { return false; },
    [](const clap::Plugin*, const char*) {},
    [](const clap::Plugin* p) { return editorOf(p) && editorOf(p)->show(); },
    [](const clap::Plugin* p) { return editorOf(p) && editorOf(p)->hide(); }};

const clap::PluginTimerSupport ClapPlugin::timers{[](const clap::Plugin* p, clap::Id id) {
    if (editorOf(p))
        editorOf(p)->onTimer(id);
}};

const void* ClapPlugin::extension(const char* id) const {
    const std::string_view name(id);
    if (name == clap::kExtAudioPorts)
        return &audioPorts;
    if (name == clap::kExtNotePorts)
        return &notePorts;
    if (name == clap::kExtParams)
        return &params;
    if (name == clap::kExtState)
        return &state;
    if (name == clap::kExtGui)
        return &gui;
    if (name == clap::kExtTimerSupport)
        return &timers;
    if (name == clap::kExtLatency)
        return &latency;
    if (name == clap::kExtTail)
        return &tail;
    return nullptr;
}

// SPDX-License-Identifier: MIT
// Kestra as a CLAP plug-in: one instance of the core behind the plug-in record a host holds,
// with the extensions audio ports, note ports, parameters, state, editor window, timers,
// latency and tail.
//
// Threads, as the interface assigns them: creation, init, destroy, activate, deactivate, the
// port, parameter-info, state and editor calls on the host's main thread; start and stop
// processing, reset, process and (while active) flush on its audio thread, one call at a time.
// The audio-thread calls allocate nothing, lock nothing and call the host only to push events.
// Main-thread calls never wait for the audio thread: parameter values are atomics in the core,
// and a bank load resets the engine at the start of the next block.
#pragma once

#include "formats/clap/ClapEditor.h"
#include "formats/clap/ClapParameters.h"
#include "platform/clap/ClapExtensions.h"
#include "plugin/PluginInstance.h"

#include <atomic>
#include <memory>

class ClapPlugin {
public:
    static const clap::PluginDescriptor descriptor;

    // Null when the instance could not be built (no memory for its bank).
    static ClapPlugin* create(const clap::Host* host);

    const clap::Plugin* record() const { return &plugin; }

private:
    explicit ClapPlugin(const clap::Host* host);

    static ClapPlugin* of(const clap::Plugin* plugin);
    static ClapEditor* editorOf(const clap::Plugin* plugin);

    // The plug-in record's entries.
    bool init();
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    int32_t process(const clap::Process& block);
    // A CLAP event as the plug-in layer's; false for one that plays nothing.
    bool translate(const clap::EventHeader* event, int32_t frames, HostEvent* translated) const;
    void reset();
    const void* extension(const char* id) const;

    // Parameter events outside a block take effect at once.
    void applyParameterEvents(const clap::InputEvents& events);
    // Hands the editor's pending edits to the host.
    void sendEdits(const clap::OutputEvents* out);
    void flush(const clap::InputEvents* in, const clap::OutputEvents* out);

    static const clap::PluginAudioPorts audioPorts;
    static const clap::PluginNotePorts notePorts;
    static const clap::PluginParams params;
    static const clap::PluginState state;
    static const clap::PluginLatency latency;
    static const clap::PluginTail tail;
    static const clap::PluginGui gui;
    static const clap::PluginTimerSupport timers;

    const clap::Host* host;
    const clap::HostParams* hostParams = nullptr;
    const clap::HostTail* hostTail = nullptr;
    clap::Plugin plugin;
    PluginInstance instance;
    ClapParameters parameters{instance.parameters()};
    PluginEditor pluginEditor{instance.core()};
    ClapEditor editor;
    std::atomic<bool> active{false};
    std::atomic<bool> processing{false};
};

// SPDX-License-Identifier: MIT
// Kestra as an LV2 plug-in instance: the instance core behind the ports of Lv2Ports.h. Each run
// hands the control ports that changed (all of them after activation or a state restore: the
// ports are the host's), the MIDI events and the transport's tempo to the plug-in layer's one
// event path at their frames, and renders the block in pieces no longer than the largest block
// the host announced (bufsz:maxBlockLength), or kUnannouncedBlock when it announced none.
// State is the plug-in layer's codec, stored as one portable chunk property.
//
// The DSP side holds no editor: the LV2 UI is a module of its own (Lv2EditorView), which reaches
// this instance only through the host's port writes, so this module links no toolkit.
//
// Threads, as LV2 assigns them: instantiate, activate, deactivate, cleanup and state on the
// host's main thread; connect_port and run on its audio thread, one call at a time. State save
// may run during run (it reads each value whole); restore never overlaps run. run allocates
// nothing, locks nothing and never blocks.
#pragma once

#include "formats/lv2/Lv2Ports.h"
#include "platform/lv2/Lv2Atom.h"
#include "platform/lv2/Lv2Core.h"
#include "platform/lv2/Lv2State.h"
#include "plugin/PluginInstance.h"

#include <atomic>
#include <cstdint>

class Lv2Effect {
public:
    // The block length a run is cut to when the host gives no largest block.
    static constexpr int32_t kUnannouncedBlock = 4096;
    // The tempo until the host's transport gives one.
    static constexpr double kDefaultTempo = 120.0;

    // Null without the urid:map feature (the one feature required) or without memory.
    static Lv2Effect* create(double sampleRate, const lv2::Feature* const* features);

    void connect(uint32_t port, void* data);
    void activate();
    void run(uint32_t frames);

    lv2::StateStatus save(lv2::StateStore store, lv2::StateHandle handle) const;
    lv2::StateStatus restore(lv2::StateRetrieve retrieve, lv2::StateHandle handle);

private:
    struct Urids {
        lv2::Urid midiEvent, object, blank, position, beatsPerMinute;
        lv2::Urid atomFloat, atomDouble, atomInt, atomLong, chunk, stateKey;
    };

    Lv2Effect(const lv2::UridMap& map, double sampleRate, int32_t maxBlock);

    // Reads a time:Position object: its tempo, when it gives one.
    bool readTempo(const lv2::Atom& atom, double* tempo) const;
    // The number an atom of one of the four numeric types holds.
    bool readNumber(const lv2::Atom& atom, double* value) const;
    void addControlChanges();
    void addEvent(const lv2::AtomEvent& event, int32_t frame);

    PluginInstance instance_;
    Urids urids_;
    int32_t maxBlock_;
    const float* audioIn_[2] = {};
    float* audioOut_[2] = {};
    const lv2::AtomSequence* sequence_ = nullptr;
    const float* controls_[kNumParams] = {};
    // The port values last handed on; every port is handed on at the next run after activation
    // or a restore.
    float applied_[kNumParams] = {};
    std::atomic<bool> applyAllControls_{true};
    double tempo_ = kDefaultTempo; // audio thread
};

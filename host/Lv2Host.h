// SPDX-License-Identifier: MIT
// The host side of LV2, on lilv: loads one bundle, instantiates its plug-in with the features a
// desktop host offers (urid:map and unmap, options with the largest block when asked,
// bounded block length), connects the ports, writes MIDI and transport events into the atom
// sequence, runs blocks, and saves and restores state both through the plug-in's state
// interface and through lilv, as hosts do. Presets are loaded through lilv too. The LV2 tests
// drive Kestra.lv2 through it exactly as a host does.
#pragma once

#include "platform/lv2/Lv2Atom.h"
#include "platform/lv2/Lv2Options.h"
#include "platform/lv2/Lv2State.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct LilvWorldImpl LilvWorld;
typedef struct LilvPluginImpl LilvPlugin;
typedef struct LilvInstanceImpl LilvInstance;

// The host's URID map: URIs numbered from 1 in the order first asked for.
class Lv2UridMap {
public:
    Lv2UridMap();
    lv2::Urid map(const char* uri);
    const char* unmap(lv2::Urid urid) const;
    lv2::UridMap* mapRecord() { return &mapRecord_; }
    lv2::UridUnmap* unmapRecord() { return &unmapRecord_; }

private:
    std::unordered_map<std::string, lv2::Urid> ids_;
    std::vector<std::string> uris_;
    lv2::UridMap mapRecord_;
    lv2::UridUnmap unmapRecord_;
};

// A lilv world holding the one bundle.
class Lv2World {
public:
    // bundleFolder: the bundle's folder (no trailing separator needed).
    explicit Lv2World(const std::string& bundleFolder);
    ~Lv2World();
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    LilvWorld* world() const { return world_; }
    // The bundle's plug-in by URI, or null.
    const LilvPlugin* plugin(const std::string& uri) const;
    // The presets that apply to the plug-in (their URIs) and their labels.
    std::vector<std::pair<std::string, std::string>> presets(const std::string& uri) const;

private:
    LilvWorld* world_;
};

class Lv2Instance {
public:
    static constexpr std::size_t kEventCapacity = 65536;
    static constexpr uint32_t kPortCount = 15;
    static constexpr uint32_t kFirstControl = 5;

    // maxBlock 0: the host announces no largest block (no options feature at all).
    static std::unique_ptr<Lv2Instance> create(const Lv2World& world, const std::string& uri,
                                               double sampleRate, int32_t maxBlock);
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    void activate();
    void deactivate();

    // The value of control port kFirstControl + index, handed over at each run.
    float& control(int32_t index) { return controls_[std::size_t(index)]; }
    // Events of the next run, in time order; the list empties after the run.
    void midi(int64_t frame, uint8_t status, uint8_t data1, uint8_t data2);
    void tempo(int64_t frame, float beatsPerMinute);
    void event(int64_t frame, lv2::Urid type, const void* body, uint32_t size);
    // Runs one block; the inputs and outputs are connected for this call.
    void run(const float* const* inputs, float* const* outputs, uint32_t frames);

    // The plug-in's state interface with the harness's own store and retrieve: the properties
    // saved (key, type, flags, bytes) and a restore from given properties.
    struct Property {
        lv2::Urid key;
        lv2::Urid type;
        uint32_t flags;
        std::vector<std::byte> value;
    };
    bool hasStateInterface() const { return state_ != nullptr; }
    lv2::StateStatus save(std::vector<Property>* properties);
    lv2::StateStatus restore(const std::vector<Property>& properties);

    // The host's way: a lilv state (port values and properties) as Turtle text, and back.
    std::string saveLilvState();
    bool restoreLilvState(const std::string& text);
    // Applies a preset of the bundle through lilv (its port values reach the control ports).
    bool applyPreset(const std::string& presetUri);

    Lv2UridMap& urids() { return *urids_; }
    const std::string& uri() const { return uri_; }

private:
    Lv2Instance(const Lv2World& world, const LilvPlugin* plugin, const std::string& uri);
    uint8_t* eventsEnd();

    const Lv2World& world_;
    const LilvPlugin* plugin_;
    std::string uri_;
    std::unique_ptr<Lv2UridMap> urids_;
    LilvInstance* instance_ = nullptr;
    const lv2::StateInterface* state_ = nullptr;
    float controls_[10] = {};
    std::vector<uint64_t> sequence_; // 8-byte aligned
    int32_t maxBlock_ = 0;
    lv2::Feature mapFeature_{};
    lv2::Feature unmapFeature_{};
    lv2::Feature optionsFeature_{};
    lv2::Feature boundedFeature_{};
    std::vector<lv2::Option> options_;
    std::vector<const lv2::Feature*> features_;
};

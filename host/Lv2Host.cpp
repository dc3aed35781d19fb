// SPDX-License-Identifier: MIT
#include "host/Lv2Host.h"

#include <lilv/lilv.h>

#include <cstring>

namespace {

constexpr char kMaxBlockLength[] = "http://lv2plug.in/ns/ext/buf-size#maxBlockLength";
constexpr char kBoundedBlockLength[] = "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength";

} // namespace

Lv2UridMap::Lv2UridMap()
    : mapRecord_{this, [](void* handle,
                          const char* uri) { return static_cast<Lv2UridMap*>(handle)->map(uri); }},
      unmapRecord_{this, [](void* handle, lv2::Urid urid) {
                       return static_cast<Lv2UridMap*>(handle)->unmap(urid);
                   }} {}

lv2::Urid Lv2UridMap::map(const char* uri) {
    if (!uri)
        return 0;
    auto found = ids_.find(uri);
    if (found != ids_.end())
        return found->second;
    uris_.emplace_back(uri);
    const auto id = static_cast<lv2::Urid>(uris_.size());
    ids_.emplace(uri, id);
    return id;
}

const char* Lv2UridMap::unmap(lv2::Urid urid) const {
    return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

Lv2World::Lv2World(const std::string& bundleFolder) : world_(lilv_world_new()) {
    std::string folder = bundleFolder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, folder.c_str());
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);
}

Lv2World::~Lv2World() {
    lilv_world_free(world_);
}

const LilvPlugin* Lv2World::plugin(const std::string& uri) const {
    LilvNode* node = lilv_new_uri(world_, uri.c_str());
    const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    return found;
}

std::vector<std::pair<std::string, std::string>> Lv2World::presets(const std::string& uri) const {
    std::vector<std::pair<std::string, std::string>> result;
    const LilvPlugin* found = plugin(uri);
    if (!found)
        return result;
    LilvNode* label = lilv_new_uri(world_, "http://www.w3.org/2000/01/rdf-schema#label");
    LilvNode* presetClass = lilv_new_uri(world_, "http://lv2plug.in/ns/ext/presets#Preset");
    LilvNodes* related = lilv_plugin_get_related(found, presetClass);
    LILV_FOREACH(nodes, i, related) {
        const LilvNode* preset = lilv_nodes_get(related, i);
        lilv_world_load_resource(world_, preset);
        LilvNodes* labels = lilv_world_find_nodes(world_, preset, label, nullptr);
        const LilvNode* first = labels ? lilv_nodes_get_first(labels) : nullptr;
        result.emplace_back(lilv_node_as_uri(preset), first ? lilv_node_as_string(first) : "");
        lilv_nodes_free(labels);
    }
    lilv_nodes_free(related);
    lilv_node_free(presetClass);
    lilv_node_free(label);
    return result;
}

std::unique_ptr<Lv2Instance> Lv2Instance::create(const Lv2World& world, const std::string& uri,
                                                 double sampleRate, int32_t maxBlock) {
    const LilvPlugin* plugin = world.plugin(uri);
    if (!plugin)
        return nullptr;
    std::unique_ptr<Lv2Instance> instance(new Lv2Instance(world, plugin, uri));
    instance->maxBlock_ = maxBlock;
    Lv2UridMap& urids = *instance->urids_;
    instance->mapFeature_ = {lv2::uri::kUridMap, urids.mapRecord()};
    instance->unmapFeature_ = {lv2::uri::kUridUnmap, urids.unmapRecord()};
    instance->features_ = {&instance->mapFeature_, &instance->unmapFeature_};
    if (maxBlock > 0) {
        instance->options_ = {{lv2::OptionContext::Instance, 0, urids.map(kMaxBlockLength),
                               sizeof(int32_t), urids.map(lv2::uri::kAtomInt),
                               &instance->maxBlock_},
                              {lv2::OptionContext::Instance, 0, 0, 0, 0, nullptr}};
        instance->optionsFeature_ = {lv2::uri::kOptions, instance->options_.data()};
        instance->boundedFeature_ = {kBoundedBlockLength, nullptr};
        instance->features_.push_back(&instance->optionsFeature_);
        instance->features_.push_back(&instance->boundedFeature_);
    }
    instance->features_.push_back(nullptr);
    // lilv takes the features as its own declaration of the same records.
    instance->instance_ = lilv_plugin_instantiate(
        plugin, sampleRate,
        reinterpret_cast<const LV2_Feature* const*>(instance->features_.data()));
    if (!instance->instance_)
        return nullptr;
    instance->state_ = static_cast<const lv2::StateInterface*>(
        lilv_instance_get_extension_data(instance->instance_, lv2::uri::kStateInterface));
    for (uint32_t i = 0; i < 10; ++i)
        lilv_instance_connect_port(instance->instance_, kFirstControl + i, &instance->controls_[i]);
    lilv_instance_connect_port(instance->instance_, 4, instance->sequence_.data());
    return instance;
}

Lv2Instance::Lv2Instance(const Lv2World& world, const LilvPlugin* plugin, const std::string& uri)
    : world_(world), plugin_(plugin), uri_(uri), urids_(std::make_unique<Lv2UridMap>()),
      sequence_(kEventCapacity / sizeof(uint64_t)) {
    auto* sequence = reinterpret_cast<lv2::AtomSequence*>(sequence_.data());
    sequence->atom = {sizeof(lv2::AtomSequenceBody), urids_->map(lv2::uri::kAtomSequence)};
    sequence->body = {urids_->map(lv2::uri::kAtomFrameTime), 0};
    // Default control values: the ports' defaults as the plug-in's data gives them.
    for (uint32_t i = 0; i < 10; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, kFirstControl + i);
        LilvNode* fallback = nullptr;
        if (port)
            lilv_port_get_range(plugin, port, &fallback, nullptr, nullptr);
        controls_[i] = fallback ? lilv_node_as_float(fallback) : 0.0f;
        lilv_node_free(fallback);
    }
}

Lv2Instance::~Lv2Instance() {
    if (instance_)
        lilv_instance_free(instance_);
}

void Lv2Instance::activate() {
    lilv_instance_activate(instance_);
}

void Lv2Instance::deactivate() {
    lilv_instance_deactivate(instance_);
}

uint8_t* Lv2Instance::eventsEnd() {
    auto* sequence = reinterpret_cast<lv2::AtomSequence*>(sequence_.data());
    return reinterpret_cast<uint8_t*>(sequence) + sizeof(lv2::Atom) + sequence->atom.size;
}

void Lv2Instance::event(int64_t frame, lv2::Urid type, const void* body, uint32_t size) {
    auto* sequence = reinterpret_cast<lv2::AtomSequence*>(sequence_.data());
    const uint32_t length = sizeof(lv2::AtomEvent) + lv2::atomPadded(size);
    if (sizeof(lv2::Atom) + sequence->atom.size + length > kEventCapacity)
        return;
    uint8_t* end = eventsEnd();
    std::memset(end, 0, length);
    auto* event = reinterpret_cast<lv2::AtomEvent*>(end);
    event->time.frames = frame;
    event->body = {size, type};
    if (size > 0)
        std::memcpy(event + 1, body, size);
    sequence->atom.size += length;
}

void Lv2Instance::midi(int64_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
    const uint8_t bytes[3] = {status, data1, data2};
    const uint32_t size = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
    event(frame, urids_->map(lv2::uri::kMidiEvent), bytes, size);
}

void Lv2Instance::tempo(int64_t frame, float beatsPerMinute) {
    // An object body (id, type) and one property, a float.
    struct {
        lv2::AtomObjectBody object;
        lv2::AtomPropertyBody property;
        float value;
        uint32_t pad;
    } body{{0, urids_->map(lv2::uri::kTimePosition)},
           {urids_->map(lv2::uri::kTimeBeatsPerMinute),
            0,
            {sizeof(float), urids_->map(lv2::uri::kAtomFloat)}},
           beatsPerMinute,
           0};
    event(frame, urids_->map(lv2::uri::kAtomObject), &body,
          sizeof body.object + sizeof body.property + sizeof(float));
}

void Lv2Instance::run(const float* const* inputs, float* const* outputs, uint32_t frames) {
    lilv_instance_connect_port(instance_, 0, const_cast<float*>(inputs[0]));
    lilv_instance_connect_port(instance_, 1, const_cast<float*>(inputs[1]));
    lilv_instance_connect_port(instance_, 2, outputs[0]);
    lilv_instance_connect_port(instance_, 3, outputs[1]);
    lilv_instance_run(instance_, frames);
    auto* sequence = reinterpret_cast<lv2::AtomSequence*>(sequence_.data());
    sequence->atom.size = sizeof(lv2::AtomSequenceBody);
}

namespace {

struct PropertyStore {
    std::vector<Lv2Instance::Property>* properties;
};

lv2::StateStatus storeProperty(lv2::StateHandle handle, lv2::Urid key, const void* value,
                               std::size_t size, lv2::Urid type, uint32_t flags) {
    auto* store = static_cast<PropertyStore*>(handle);
    const auto* bytes = static_cast<const std::byte*>(value);
    store->properties->push_back({key, type, flags, {bytes, bytes + size}});
    return lv2::StateStatus::Success;
}

const void* retrieveProperty(lv2::StateHandle handle, lv2::Urid key, std::size_t* size,
                             lv2::Urid* type, uint32_t* flags) {
    const auto* properties = static_cast<const std::vector<Lv2Instance::Property>*>(handle);
    for (const Lv2Instance::Property& property : *properties) {
        if (property.key != key)
            continue;
        *size = property.value.size();
        *type = property.type;
        *flags = property.flags;
        return property.value.data();
    }
    return nullptr;
}

// What lilv's port callbacks reach: the instance's control values by port symbol.
struct PortTarget {
    Lv2Instance* instance;
    LilvWorld* world;
    const LilvPlugin* plugin;

    float* control(const char* symbol) const {
        LilvNode* name = lilv_new_string(world, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, name);
        lilv_node_free(name);
        if (!port)
            return nullptr;
        const uint32_t index = lilv_port_get_index(plugin, port);
        if (index < Lv2Instance::kFirstControl || index >= Lv2Instance::kPortCount)
            return nullptr;
        return &instance->control(int32_t(index - Lv2Instance::kFirstControl));
    }
};

void setPortValue(const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
    const auto* target = static_cast<const PortTarget*>(data);
    if (size != sizeof(float) || type != target->instance->urids().map(lv2::uri::kAtomFloat))
        return;
    if (float* control = target->control(symbol))
        *control = *static_cast<const float*>(value);
}

const void* portValue(const char* symbol, void* data, uint32_t* size, uint32_t* type) {
    const auto* target = static_cast<const PortTarget*>(data);
    float* control = target->control(symbol);
    if (!control)
        return nullptr;
    *size = sizeof(float);
    *type = target->instance->urids().map(lv2::uri::kAtomFloat);
    return control;
}

} // namespace

lv2::StateStatus Lv2Instance::save(std::vector<Property>* properties) {
    if (!state_)
        return lv2::StateStatus::NoFeature;
    PropertyStore store{properties};
    return state_->save(lilv_instance_get_handle(instance_), storeProperty, &store,
                        lv2::kStateIsPod | lv2::kStateIsPortable,
                        reinterpret_cast<const lv2::Feature* const*>(features_.data()));
}

lv2::StateStatus Lv2Instance::restore(const std::vector<Property>& properties) {
    if (!state_)
        return lv2::StateStatus::NoFeature;
    return state_->restore(lilv_instance_get_handle(instance_), retrieveProperty,
                           const_cast<std::vector<Property>*>(&properties), 0,
                           reinterpret_cast<const lv2::Feature* const*>(features_.data()));
}

std::string Lv2Instance::saveLilvState() {
    PortTarget target{this, world_.world(), plugin_};
    LilvState* state = lilv_state_new_from_instance(
        plugin_, instance_, reinterpret_cast<LV2_URID_Map*>(urids_->mapRecord()), nullptr, nullptr,
        nullptr, nullptr, portValue, &target, lv2::kStateIsPod | lv2::kStateIsPortable,
        reinterpret_cast<const LV2_Feature* const*>(features_.data()));
    if (!state)
        return {};
    char* text =
        lilv_state_to_string(world_.world(), reinterpret_cast<LV2_URID_Map*>(urids_->mapRecord()),
                             reinterpret_cast<LV2_URID_Unmap*>(urids_->unmapRecord()), state,
                             "urn:kestra:test-state", nullptr);
    std::string result = text ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return result;
}

bool Lv2Instance::restoreLilvState(const std::string& text) {
    LilvState* state = lilv_state_new_from_string(
        world_.world(), reinterpret_cast<LV2_URID_Map*>(urids_->mapRecord()), text.c_str());
    if (!state)
        return false;
    PortTarget target{this, world_.world(), plugin_};
    lilv_state_restore(state, instance_, setPortValue, &target, 0,
                       reinterpret_cast<const LV2_Feature* const*>(features_.data()));
    lilv_state_free(state);
    return true;
}

bool Lv2Instance::applyPreset(const std::string& presetUri) {
    LilvNode* preset = lilv_new_uri(world_.world(), presetUri.c_str());
    lilv_world_load_resource(world_.world(), preset);
    LilvState* state = lilv_state_new_from_world(
        world_.world(), reinterpret_cast<LV2_URID_Map*>(urids_->mapRecord()), preset);
    lilv_node_free(preset);
    if (!state)
        return false;
    PortTarget target{this, world_.world(), plugin_};
    lilv_state_restore(state, instance_, setPortValue, &target, 0,
                       reinterpret_cast<const LV2_Feature* const*>(features_.data()));
    lilv_state_free(state);
    return true;
}

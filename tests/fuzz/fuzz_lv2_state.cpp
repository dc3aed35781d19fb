// SPDX-License-Identifier: MIT
// Kestra.lv2's state restore with arbitrary properties: the first input byte picks the property's
// type (the chunk it must be, or another) and whether the property is there at all; the rest is
// its value. A refused restore must leave the state as it was; an accepted one must save a state
// that restores to itself.
#include "formats/lv2/Lv2Effect.h"
#include "platform/lv2/Lv2Urid.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct UridTable {
    std::unordered_map<std::string, lv2::Urid> ids;
    static lv2::Urid map(void* handle, const char* uri) {
        auto& ids = static_cast<UridTable*>(handle)->ids;
        return ids.emplace(uri, lv2::Urid(ids.size() + 1)).first->second;
    }
};

struct Property {
    lv2::Urid key = 0;
    lv2::Urid type = 0;
    std::vector<uint8_t> value;
    bool present = false;
};

UridTable table;
lv2::UridMap uridMap{&table, UridTable::map};

Lv2Effect& effect() {
    static Lv2Effect* instance = [] {
        // No configuration folder, so no settings store: the fallback directory, no writes.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        static const lv2::Feature map{lv2::uri::kUridMap, &uridMap};
        static const lv2::Feature* features[] = {&map, nullptr};
        return Lv2Effect::create(48000.0, features);
    }();
    if (!instance)
        __builtin_trap();
    return *instance;
}

std::vector<uint8_t> save() {
    Property saved;
    const lv2::StateStatus status = effect().save(
        [](lv2::StateHandle handle, lv2::Urid key, const void* value, std::size_t size,
           lv2::Urid type, uint32_t) {
            auto* property = static_cast<Property*>(handle);
            const auto* bytes = static_cast<const uint8_t*>(value);
            *property = {key, type, {bytes, bytes + size}, true};
            return lv2::StateStatus::Success;
        },
        &saved);
    if (status != lv2::StateStatus::Success || !saved.present)
        __builtin_trap();
    return saved.value;
}

lv2::StateStatus restore(const Property& property) {
    return effect().restore(
        [](lv2::StateHandle handle, lv2::Urid, std::size_t* size, lv2::Urid* type,
           uint32_t* flags) -> const void* {
            const auto* stored = static_cast<const Property*>(handle);
            if (!stored->present)
                return nullptr;
            *size = stored->value.size();
            *type = stored->type;
            *flags = 0;
            return stored->value.data();
        },
        const_cast<Property*>(&property));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::vector<uint8_t> before = save();
    Property property;
    property.present = (data[0] & 0x80) == 0;
    property.type = UridTable::map(&table, data[0] & 0x40 ? "http://lv2plug.in/ns/ext/atom#String"
                                                          : "http://lv2plug.in/ns/ext/atom#Chunk");
    property.value.assign(data + 1, data + size);
    const bool restored = restore(property) == lv2::StateStatus::Success;
    const std::vector<uint8_t> after = save();
    if (!restored && after != before)
        __builtin_trap();
    if (restored) {
        Property again;
        again.present = true;
        again.type = UridTable::map(&table, "http://lv2plug.in/ns/ext/atom#Chunk");
        again.value = after;
        if (restore(again) != lv2::StateStatus::Success || save() != after)
            __builtin_trap();
    }
    return 0;
}

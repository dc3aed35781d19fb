// SPDX-License-Identifier: MIT
// Kestra.lv2's state restore with arbitrary properties: the first input byte picks the property's
// type (the chunk it must be, or another) and whether the property is there at all; the rest is
// its value. A refused restore must leave the state as it was; an accepted one must save a state
// that restores to itself.
#include "formats/lv2/Lv2Effect.h"
#include "platform/lv2/Lv2Urid.h"

#include <algorithm>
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

// A saved property.
struct Property {
    lv2::Urid key = 0;
    lv2::Urid type = 0;
    std::vector<uint8_t> value;
    bool present = false;
};

// A property as the host hands it to restore: bytes the plug-in reads in place, in a buffer that
// ends where they end, so that a read past them is caught.
struct Offer {
    const uint8_t* bytes;
    std::size_t size;
    lv2::Urid type;
    bool present;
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

// Saves the state's value into property, whose bytes keep their storage from one input to the
// next: a state is a whole bank, and fresh buffers of that size took much of the run's time.
void save(Property& property) {
    property.present = false;
    const lv2::StateStatus status = effect().save(
        [](lv2::StateHandle handle, lv2::Urid key, const void* value, std::size_t size,
           lv2::Urid type, uint32_t) {
            auto* saved = static_cast<Property*>(handle);
            const auto* bytes = static_cast<const uint8_t*>(value);
            saved->key = key;
            saved->type = type;
            // A buffer of another size is made afresh, to hold the value exactly (see Offer).
            if (saved->value.size() == size)
                std::copy(bytes, bytes + size, saved->value.begin());
            else
                saved->value = std::vector<uint8_t>(bytes, bytes + size);
            saved->present = true;
            return lv2::StateStatus::Success;
        },
        &property);
    if (status != lv2::StateStatus::Success || !property.present)
        __builtin_trap();
}

lv2::StateStatus restore(const Offer& offer) {
    return effect().restore(
        [](lv2::StateHandle handle, lv2::Urid, std::size_t* size, lv2::Urid* type,
           uint32_t* flags) -> const void* {
            const auto* stored = static_cast<const Offer*>(handle);
            if (!stored->present)
                return nullptr;
            *size = stored->size;
            *type = stored->type;
            *flags = 0;
            return stored->bytes;
        },
        const_cast<Offer*>(&offer));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // The state before this input is the one the last input left, saved at its end.
    static Property before = [] {
        Property saved;
        save(saved);
        return saved;
    }();
    static Property after, again;
    // The input's bytes are the fuzzer's own copy of it, exactly as long.
    const Offer given{data + 1, size - 1,
                      UridTable::map(&table, data[0] & 0x40
                                                 ? "http://lv2plug.in/ns/ext/atom#String"
                                                 : "http://lv2plug.in/ns/ext/atom#Chunk"),
                      (data[0] & 0x80) == 0};
    const bool restored = restore(given) == lv2::StateStatus::Success;
    save(after);
    if (!restored && after.value != before.value)
        __builtin_trap();
    if (restored) {
        // The saved property as a host hands it back: the chunk type, whatever save gave.
        const Offer saved{after.value.data(), after.value.size(),
                          UridTable::map(&table, "http://lv2plug.in/ns/ext/atom#Chunk"), true};
        if (restore(saved) != lv2::StateStatus::Success)
            __builtin_trap();
        save(again);
        if (again.value != after.value)
            __builtin_trap();
    }
    std::swap(before, after);
    return 0;
}

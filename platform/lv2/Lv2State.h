// SPDX-License-Identifier: MIT
// The state interface: the host asks the plug-in to save its state as properties (a key, a value
// of some type, flags) through a store function, and to restore it through a retrieve function.
#pragma once

#include "platform/lv2/Lv2Core.h"
#include "platform/lv2/Lv2Urid.h"

#include <cstddef>
#include <cstdint>

namespace lv2 {

enum class StateStatus : int32_t {
    Success = 0,
    Unknown = 1,
    BadType = 2,
    BadFlags = 3,
    NoFeature = 4,
    NoProperty = 5,
    NoSpace = 6,
};

// A property's flags: plain old data, portable between machines, native to this one.
constexpr uint32_t kStateIsPod = 1u << 0;
constexpr uint32_t kStateIsPortable = 1u << 1;
constexpr uint32_t kStateIsNative = 1u << 2;

using StateHandle = void*;
using StateStore = StateStatus (*)(StateHandle handle, Urid key, const void* value,
                                   std::size_t size, Urid type, uint32_t flags);
using StateRetrieve = const void* (*)(StateHandle handle, Urid key, std::size_t* size, Urid* type,
                                      uint32_t* flags);

struct StateInterface {
    StateStatus (*save)(Handle instance, StateStore store, StateHandle handle, uint32_t flags,
                        const Feature* const* features);
    StateStatus (*restore)(Handle instance, StateRetrieve retrieve, StateHandle handle,
                           uint32_t flags, const Feature* const* features);
};

namespace uri {
constexpr char kStateInterface[] = "http://lv2plug.in/ns/ext/state#interface";
} // namespace uri

static_assert(sizeof(StateStatus) == 4);
static_assert(sizeof(StateInterface) == 2 * sizeof(void*));

} // namespace lv2

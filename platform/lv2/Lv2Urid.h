// SPDX-License-Identifier: MIT
// The URID feature: the host's map from URIs to small integers (0 is no URI), which atoms and
// state properties are typed and keyed by.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lv2 {

using Urid = uint32_t;

struct UridMap {
    void* handle;
    Urid (*map)(void* handle, const char* uri);
};

struct UridUnmap {
    void* handle;
    const char* (*unmap)(void* handle, Urid urid);
};

namespace uri {
constexpr char kUridMap[] = "http://lv2plug.in/ns/ext/urid#map";
constexpr char kUridUnmap[] = "http://lv2plug.in/ns/ext/urid#unmap";
} // namespace uri

static_assert(sizeof(UridMap) == 2 * sizeof(void*));
static_assert(offsetof(UridMap, map) == sizeof(void*));

} // namespace lv2

// SPDX-License-Identifier: MIT
// The LV2 binary interface, core records: a feature the host offers, the plug-in descriptor and
// the entry a module exports ("lv2_descriptor"), and the URIs of the vocabularies a plug-in's data
// speaks. Written from the interface's published facts; the names are this project's own. LV2 is
// a Linux interface here: the layouts below are pinned for 64-bit and 32-bit Linux.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lv2 {

using Handle = void*;

// One capability a host offers an instance: its URI and the data behind it (null-terminated
// lists of pointers to these reach instantiate).
struct Feature {
    const char* uri;
    void* data;
};

struct Descriptor {
    const char* uri;
    Handle (*instantiate)(const Descriptor* descriptor, double sampleRate, const char* bundlePath,
                          const Feature* const* features);
    void (*connectPort)(Handle instance, uint32_t port, void* data);
    void (*activate)(Handle instance);
    void (*run)(Handle instance, uint32_t sampleCount);
    void (*deactivate)(Handle instance);
    void (*cleanup)(Handle instance);
    const void* (*extensionData)(const char* uri);
};

// The entry a plug-in module exports under the name "lv2_descriptor": the descriptor at index,
// null past the last.
using DescriptorFunction = const Descriptor* (*)(uint32_t index);
constexpr char kDescriptorSymbol[] = "lv2_descriptor";

// The first feature in a null-terminated list with this URI, or null.
inline const Feature* findFeature(const Feature* const* features, const char* uri) {
    if (!features)
        return nullptr;
    for (; *features; ++features) {
        const char* a = (*features)->uri;
        const char* b = uri;
        while (a && *a && *a == *b)
            ++a, ++b;
        if (a && *a == *b)
            return *features;
    }
    return nullptr;
}

// The vocabularies' namespaces, as data files abbreviate them.
namespace prefix {
constexpr char kCore[] = "http://lv2plug.in/ns/lv2core#";
constexpr char kAtom[] = "http://lv2plug.in/ns/ext/atom#";
constexpr char kBufSize[] = "http://lv2plug.in/ns/ext/buf-size#";
constexpr char kDoap[] = "http://usefulinc.com/ns/doap#";
constexpr char kFoaf[] = "http://xmlns.com/foaf/0.1/";
constexpr char kMidi[] = "http://lv2plug.in/ns/ext/midi#";
constexpr char kOptions[] = "http://lv2plug.in/ns/ext/options#";
constexpr char kPortProps[] = "http://lv2plug.in/ns/ext/port-props#";
constexpr char kPresets[] = "http://lv2plug.in/ns/ext/presets#";
constexpr char kRdf[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr char kRdfs[] = "http://www.w3.org/2000/01/rdf-schema#";
constexpr char kState[] = "http://lv2plug.in/ns/ext/state#";
constexpr char kTime[] = "http://lv2plug.in/ns/ext/time#";
constexpr char kUi[] = "http://lv2plug.in/ns/extensions/ui#";
constexpr char kUnits[] = "http://lv2plug.in/ns/extras/units#";
constexpr char kUrid[] = "http://lv2plug.in/ns/ext/urid#";
constexpr char kXsd[] = "http://www.w3.org/2001/XMLSchema#";
} // namespace prefix

constexpr bool kWide = sizeof(void*) == 8;
static_assert(sizeof(void*) == 8 || sizeof(void*) == 4);
static_assert(sizeof(Feature) == 2 * sizeof(void*));
static_assert(sizeof(Descriptor) == 8 * sizeof(void*));
static_assert(offsetof(Descriptor, run) == 4 * sizeof(void*));
static_assert(offsetof(Descriptor, extensionData) == 7 * sizeof(void*));

} // namespace lv2

// SPDX-License-Identifier: MIT
// The options feature (a host's list of settings such as the largest block it will run) and the
// buffer-size facts a plug-in reads from it.
#pragma once

#include "platform/lv2/Lv2Urid.h"

#include <cstddef>
#include <cstdint>

namespace lv2 {

enum class OptionContext : int32_t { Instance = 0, Resource = 1, Blank = 2, Port = 3 };

// One entry of the host's list; the list ends with an entry whose key is 0 and value null.
struct Option {
    OptionContext context;
    uint32_t subject;
    Urid key;
    uint32_t size;
    Urid type;
    const void* value;
};

namespace uri {
constexpr char kOptions[] = "http://lv2plug.in/ns/ext/options#options";
constexpr char kOptionsInterface[] = "http://lv2plug.in/ns/ext/options#interface";
constexpr char kBoundedBlockLength[] = "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength";
constexpr char kMaxBlockLength[] = "http://lv2plug.in/ns/ext/buf-size#maxBlockLength";
constexpr char kNominalBlockLength[] = "http://lv2plug.in/ns/ext/buf-size#nominalBlockLength";
} // namespace uri

static_assert(sizeof(OptionContext) == 4);
static_assert(offsetof(Option, type) == 16);
static_assert(offsetof(Option, value) == (sizeof(void*) == 8 ? 24 : 20));
static_assert(sizeof(Option) == (sizeof(void*) == 8 ? 32 : 24));

} // namespace lv2

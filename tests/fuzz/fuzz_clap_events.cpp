// SPDX-License-Identifier: MIT
// Kestra.clap's process with arbitrary event lists: the input is cut into events, each a header
// (size, time, space, type, flags from the input) and the bytes after it, handed to one block of
// 256 frames (or, when the first byte says so, to flush). Every output sample must be finite.
#include "formats/clap/ClapPlugin.h"
#include "host/ClapHost.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kFrames = 256;

const clap::Plugin& plugin() {
    static const clap::Plugin* instance = [] {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        static ClapHost host;
        const clap::Plugin* created = ClapPlugin::create(host.record())->record();
        created->init(created);
        created->activate(created, 44100.0, 1, kFrames);
        created->startProcessing(created);
        return created;
    }();
    return *instance;
}

struct List {
    std::vector<ClapEvent> events;
};

uint32_t CLAPCALL listSize(const clap::InputEvents* list) {
    return uint32_t(static_cast<const List*>(list->context)->events.size());
}

const clap::EventHeader* CLAPCALL listGet(const clap::InputEvents* list, uint32_t index) {
    const auto& events = static_cast<const List*>(list->context)->events;
    return index < events.size() ? &events[index].header : nullptr;
}

bool CLAPCALL refuse(const clap::OutputEvents*, const clap::EventHeader*) {
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const clap::Plugin& p = plugin();
    const bool flush = data[0] & 1;
    List list;
    constexpr std::size_t kEventBytes = sizeof(ClapEvent);
    for (std::size_t at = 1; at < size && list.events.size() < 1024; at += kEventBytes) {
        ClapEvent event{};
        std::memcpy(&event, data + at, std::min(kEventBytes, size - at));
        // Sizes beyond the stored event would make the plug-in read past it; a host's list
        // holds whole events.
        event.header.size = std::min<uint32_t>(event.header.size, kEventBytes);
        list.events.push_back(event);
    }
    const clap::InputEvents in{&list, listSize, listGet};
    const clap::OutputEvents out{nullptr, refuse};
    if (flush) {
        const auto& params =
            *static_cast<const clap::PluginParams*>(p.extension(&p, clap::kExtParams));
        p.stopProcessing(&p);
        params.flush(&p, &in, &out);
        p.startProcessing(&p);
        return 0;
    }
    static float left[kFrames], right[kFrames];
    for (uint32_t i = 0; i < kFrames; ++i) {
        left[i] = float(i % 17) / 17.0f - 0.5f;
        right[i] = -left[i];
    }
    float* channels[2] = {left, right};
    clap::AudioBuffer buffer{channels, nullptr, 2, 0, 0};
    const clap::Process block{-1, kFrames, nullptr, &buffer, &buffer, 1, 1, &in, &out};
    p.process(&p, &block);
    for (uint32_t i = 0; i < kFrames; ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
            __builtin_trap();
    return 0;
}

// SPDX-License-Identifier: MIT
// Kestra.lv2's run with an arbitrary event port: the input is the atom sequence a host hands
// over (header, events, MIDI, transport objects with any sizes and types, stated sizes that lie)
// after two bytes that give the run's length. The run must read nothing outside the buffer and
// leave the outputs finite.
#include "formats/lv2/Lv2Effect.h"
#include "platform/lv2/Lv2Urid.h"

#include <cmath>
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

UridTable table;
lv2::UridMap uridMap{&table, UridTable::map};

Lv2Effect& effect() {
    static Lv2Effect* instance = [] {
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2 + sizeof(lv2::Atom))
        return 0;
    const uint32_t frames = (uint32_t(data[0]) | uint32_t(data[1]) << 8) % 5000;
    // The host's buffer: exactly the input, so any read past it is the sanitizer's to see. A
    // host states a size within its buffer; a larger one is cut to it here, as a host would.
    std::vector<uint64_t> storage((size - 2 + 7) / 8);
    auto* bytes = reinterpret_cast<uint8_t*>(storage.data());
    std::memcpy(bytes, data + 2, size - 2);
    auto* sequence = reinterpret_cast<lv2::AtomSequence*>(bytes);
    if (sequence->atom.size > size - 2 - sizeof(lv2::Atom))
        sequence->atom.size = uint32_t(size - 2 - sizeof(lv2::Atom));

    static std::vector<float> audio[4];
    static float controls[kNumParams] = {};
    Lv2Effect& plugin = effect();
    for (uint32_t port = 0; port < 4; ++port) {
        audio[port].assign(frames, 0.25f);
        plugin.connect(port, audio[port].data());
    }
    plugin.connect(lv2ports::kEvents, sequence);
    for (int32_t index = 0; index < kNumParams; ++index)
        plugin.connect(lv2ports::portOf(index), &controls[index]);
    plugin.run(frames);
    for (uint32_t port = 2; port < 4; ++port)
        for (float sample : audio[port])
            if (!std::isfinite(sample))
                __builtin_trap();
    return 0;
}

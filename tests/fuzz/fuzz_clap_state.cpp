// SPDX-License-Identifier: MIT
// Kestra.clap's state load with arbitrary streams: the first input byte sets how many bytes the
// stream hands per read (1 to 256, or all that is asked) and whether it fails at its end; the
// rest is the stream. A refused load must leave the state as it was; an accepted one must save
// the bank it loaded (and the program, when the stream names one), and that saved state must load
// and save again unchanged.
#include "formats/clap/ClapPlugin.h"
#include "host/ClapHost.h"
#include "plugin/StateCodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Source {
    const uint8_t* data;
    std::size_t size;
    std::size_t position;
    std::size_t step;
    bool failAtEnd;
};

int64_t CLAPCALL readSource(const clap::InputStream* stream, void* buffer, uint64_t size) {
    auto* source = static_cast<Source*>(stream->context);
    const std::size_t left = source->size - source->position;
    if (left == 0)
        return source->failAtEnd ? -1 : 0;
    const std::size_t n = std::min<std::size_t>({std::size_t(size), left, source->step});
    std::memcpy(buffer, source->data + source->position, n);
    source->position += n;
    return int64_t(n);
}

int64_t CLAPCALL writeSink(const clap::OutputStream* stream, const void* buffer, uint64_t size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(stream->context);
    const auto* data = static_cast<const uint8_t*>(buffer);
    bytes->insert(bytes->end(), data, data + size);
    return int64_t(size);
}

const clap::Plugin& plugin() {
    static const clap::Plugin* instance = [] {
        // No configuration folder, so no settings store: the fallback directory, no writes.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        static ClapHost host;
        const clap::Plugin* created = ClapPlugin::create(host.record())->record();
        created->init(created);
        return created;
    }();
    return *instance;
}

// The bank and program a state holds, as the plug-in layer reads it.
struct Contents {
    std::vector<std::byte> bank = std::vector<std::byte>(kBankChunkSize);
    int32_t program = -1;
    bool read = false;
};

void read(const uint8_t* data, std::size_t size, Contents& contents) {
    contents.program = -1;
    contents.read = StateCodec::decode({reinterpret_cast<const std::byte*>(data), size},
                                       contents.bank.data(), &contents.program);
}

// Saves into bytes, which keep their storage from one input to the next: a state is a whole
// bank, and fresh buffers of that size took much of the run's time.
void save(const clap::Plugin& p, const clap::PluginState& state, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const clap::OutputStream stream{&bytes, writeSink};
    if (!state.save(&p, &stream))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const clap::Plugin& p = plugin();
    const auto& state = *static_cast<const clap::PluginState*>(p.extension(&p, clap::kExtState));
    // The state before this input is the one the last input left, saved at its end.
    static std::vector<uint8_t> before = [&] {
        std::vector<uint8_t> bytes;
        save(p, state, bytes);
        return bytes;
    }();
    static std::vector<uint8_t> after, again;
    Source source{data + 1, size - 1, 0,
                  data[0] & 0x80 ? SIZE_MAX : std::size_t(data[0] & 0x3F) + 1,
                  (data[0] & 0x40) != 0};
    const clap::InputStream stream{&source, readSource};
    const bool loaded = state.load(&p, &stream);
    save(p, state, after);
    if (!loaded && after != before)
        __builtin_trap();
    if (loaded) {
        static Contents given, held;
        read(data + 1, size - 1, given);
        read(after.data(), after.size(), held);
        if (!given.read || !held.read || held.bank != given.bank ||
            (given.program >= 0 && held.program != given.program))
            __builtin_trap();
        Source saved{after.data(), after.size(), 0, SIZE_MAX, false};
        const clap::InputStream savedStream{&saved, readSource};
        if (!state.load(&p, &savedStream))
            __builtin_trap();
        save(p, state, again);
        if (again != after)
            __builtin_trap();
    }
    before.swap(after);
    return 0;
}

// SPDX-License-Identifier: MIT
#include "formats/clap/ClapState.h"

#include "plugin/StateCodec.h"

#include <new>
#include <vector>

namespace clapstate {

bool save(const RepeatInstance& instance, const clap::OutputStream& stream) {
    if (!stream.write)
        return false;
    const std::vector<std::byte> state = StateCodec::save(instance);
    const std::byte* bytes = state.data();
    uint64_t size = state.size();
    if (size == 0)
        return false;
    while (size > 0) {
        const int64_t written = stream.write(&stream, bytes, size);
        if (written <= 0 || static_cast<uint64_t>(written) > size)
            return false;
        bytes += written;
        size -= static_cast<uint64_t>(written);
    }
    return true;
}

bool load(RepeatInstance& instance, const clap::InputStream& stream) {
    if (!stream.read)
        return false;
    std::vector<std::byte> state;
    try {
        // One byte more than any state may hold shows a stream that is too long.
        state.resize(StateCodec::kMaxStateSize + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t size = 0;
    while (size < state.size()) {
        const int64_t read = stream.read(&stream, state.data() + size, state.size() - size);
        if (read == 0)
            break;
        if (read < 0 || static_cast<uint64_t>(read) > state.size() - size)
            return false;
        size += static_cast<std::size_t>(read);
    }
    if (size > StateCodec::kMaxStateSize)
        return false;
    return StateCodec::load(instance, {state.data(), size});
}

} // namespace clapstate

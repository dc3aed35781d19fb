// SPDX-License-Identifier: MIT
#include "formats/vst3/StreamBytes.h"

#include <algorithm>
#include <new>

namespace kestra_vst3 {
namespace {

// The most one call moves: an int32_t count.
constexpr std::size_t kLargestCall = 0x40000000;

} // namespace

bool writeStream(vst3::IBStream& stream, std::span<const std::byte> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<int32_t>(std::min(bytes.size() - done, kLargestCall));
        int32_t put = 0;
        if (stream.write(const_cast<std::byte*>(bytes.data() + done), chunk, &put) !=
                vst3::kResultOk ||
            put <= 0 || put > chunk)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool readStream(vst3::IBStream& stream, std::size_t limit, std::vector<std::byte>& bytes) {
    try {
        // One byte more than the limit shows a stream that is too long.
        bytes.resize(limit + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<int32_t>(std::min(bytes.size() - done, kLargestCall));
        int32_t got = 0;
        if (stream.read(bytes.data() + done, chunk, &got) != vst3::kResultOk || got <= 0 ||
            got > chunk)
            break;
        done += static_cast<std::size_t>(got);
    }
    if (done > limit)
        return false;
    bytes.resize(done);
    return true;
}

} // namespace kestra_vst3

// SPDX-License-Identifier: MIT
// The VST 3 component's state load with arbitrary streams: the first input byte sets how many
// bytes the stream hands out per read and takes per write (1 to 128, or all that is asked: a
// host's stream may move less than asked); the rest is the stream. A refused state must leave
// the instance as it was; an accepted one must save in Kestra's layout a state that loads back
// to the same bytes.
#include "formats/vst3/Vst3Effect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A host's stream over bytes it holds: it reads from them, or appends what is written to them.
class FuzzStream final : public vst3::IBStream {
public:
    FuzzStream(std::vector<uint8_t>& bytes, std::size_t step) : bytes(bytes), step(step) {}

    vst3::tresult VST3_CALL queryInterface(const vst3::TUID, void** object) override {
        *object = nullptr;
        return vst3::kNoInterface;
    }
    uint32_t VST3_CALL addRef() override { return 1; }
    uint32_t VST3_CALL release() override { return 1; }
    vst3::tresult VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override {
        const std::size_t count =
            std::min({static_cast<std::size_t>(numBytes), step, bytes.size() - cursor});
        if (count > 0)
            std::memcpy(buffer, bytes.data() + cursor, count);
        cursor += count;
        *numBytesRead = static_cast<int32_t>(count);
        return vst3::kResultOk;
    }
    vst3::tresult VST3_CALL write(void* buffer, int32_t numBytes, int32_t* written) override {
        const std::size_t count = std::min(static_cast<std::size_t>(numBytes), step);
        bytes.insert(bytes.end(), static_cast<uint8_t*>(buffer),
                     static_cast<uint8_t*>(buffer) + count);
        *written = static_cast<int32_t>(count);
        return vst3::kResultOk;
    }
    vst3::tresult VST3_CALL seek(int64_t, int32_t, int64_t*) override {
        return vst3::kNotImplemented;
    }
    vst3::tresult VST3_CALL tell(int64_t* position) override {
        *position = static_cast<int64_t>(cursor);
        return vst3::kResultOk;
    }

private:
    std::vector<uint8_t>& bytes;
    std::size_t step;
    std::size_t cursor = 0;
};

vst3::IComponent& component() {
    static vst3::IComponent* instance = [] {
        // No configuration folder, so no settings store: the fallback directory, no writes.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("HOME");
        vst3::IComponent* created = kestra_vst3::Vst3Effect::create();
        if (!created)
            __builtin_trap();
        created->initialize(nullptr);
        return created;
    }();
    return *instance;
}

// Saves into bytes, which keep their storage from one input to the next: a state is a whole
// bank, and fresh buffers of that size took much of the run's time.
void save(std::size_t step, std::vector<uint8_t>& bytes) {
    bytes.clear();
    FuzzStream out(bytes, step);
    if (component().getState(&out) != vst3::kResultOk)
        __builtin_trap();
}

bool isKestraLayout(const std::vector<uint8_t>& state) {
    return state.size() >= 16 && std::memcmp(state.data(), "KSTS", 4) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t step = data[0] & 0x80 ? SIZE_MAX : std::size_t(data[0] & 0x7F) + 1;
    // The state before this input is the one the last input left, saved at its end.
    static std::vector<uint8_t> before = [] {
        std::vector<uint8_t> bytes;
        save(SIZE_MAX, bytes);
        return bytes;
    }();
    static std::vector<uint8_t> given, after, again;
    given.assign(data + 1, data + size);
    FuzzStream in(given, step);
    const bool loaded = component().setState(&in) == vst3::kResultOk;
    save(step, after);
    if (!isKestraLayout(after) || (!loaded && after != before))
        __builtin_trap();
    if (loaded) {
        FuzzStream saved(after, step);
        if (component().setState(&saved) != vst3::kResultOk)
            __builtin_trap();
        save(step, again);
        if (again != after)
            __builtin_trap();
    }
    before.swap(after);
    return 0;
}

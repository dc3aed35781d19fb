// SPDX-License-Identifier: MIT
// The VST 3 state reader with arbitrary streams: the first byte sets how many bytes the stream
// hands out per read (hosts' streams may give less than asked), the second the size of the bank
// expected; the rest is the stream. A state the reader takes must be exactly header and bank,
// and whatever the writer writes the reader must take back.
#include "formats/vst3/BankState.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class FuzzStream final : public vst3::IBStream {
public:
    FuzzStream(std::vector<uint8_t> bytes, std::size_t step)
        : bytes(std::move(bytes)), step(step) {}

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
    const std::vector<uint8_t>& data() const { return bytes; }

private:
    std::vector<uint8_t> bytes;
    std::size_t step;
    std::size_t cursor = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t step = 1 + data[0];
    const std::size_t bankSize = 4 * static_cast<std::size_t>(data[1] % 64);
    std::vector<uint8_t> bank(bankSize, 0xAA);
    FuzzStream stream({data + 2, data + size}, step);
    if (kestra_vst3::readBankState(stream, bank) &&
        size - 2 != kestra_vst3::kStateHeaderSize + bankSize)
        __builtin_trap();

    // What is written reads back whole, in any read size.
    FuzzStream out({}, step);
    if (!kestra_vst3::writeBankState(out, bank))
        __builtin_trap();
    FuzzStream in(out.data(), step);
    std::vector<uint8_t> again(bankSize);
    if (!kestra_vst3::readBankState(in, again) || again != bank)
        __builtin_trap();
    return 0;
}

// SPDX-License-Identifier: MIT
// libFuzzer target: the Standard MIDI File reader must read or refuse any bytes, never crash,
// and answer messages in time order with data bytes below 128.
#include "host/MidiFile.h"
#include "host/RenderError.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const MidiFile file = readMidiFile({data, size});
        uint64_t tick = 0;
        for (const MidiMessage& message : file.messages) {
            if (message.tick < tick || message.bytes[0] < 0x80 || message.bytes[0] >= 0xF0 ||
                message.bytes[1] >= 0x80 || message.bytes[2] >= 0x80)
                std::abort();
            tick = message.tick;
        }
    } catch (const RenderError&) {
    }
    return 0;
}

// SPDX-License-Identifier: MIT
// MIDI event lists into processEvents, interleaved with process calls, parameter changes and
// block size announcements, through one RepeatEffect per process that each input finds as a host
// leaves it after loading the bank it was made with (see bringBack). The input is a program of
// one-byte operations followed by their operands:
//   0: an event list of up to 160 events (type, byte size, offset, three message bytes each),
//   1: a block of 1..2048 frames of finite noise, whose output must be finite,
//   2: a parameter change (index -1..10, value any float, NaN and infinities included),
//   3: a block size announcement (any 16-bit size, 0 included).
// Input and output buffers are exactly as long as the block, so any overrun is caught.
#include "formats/vst2/RepeatEffect.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

intptr_t VSTCALLBACK fuzzHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion || opcode == audioMasterGetBlockSize ? 1024 : 0;
}

class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool atEnd() const { return position >= size; }
    uint8_t byte() { return position < size ? data[position++] : 0; }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
    float anyFloat() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

constexpr int kMaxEventsPerList = 160;
constexpr int32_t kMaxFrames = 2048;

void sendEventList(RepeatEffect& effect, Reader& in) {
    static VstMidiEvent events[kMaxEventsPerList];
    // The header and a pointer per event, laid out as a host lays out a VstEvents list.
    static void* storage[2 + kMaxEventsPerList];
    auto* list = reinterpret_cast<VstEvents*>(storage);
    const int count = in.byte() % (kMaxEventsPerList + 1);
    list->numEvents = count;
    for (int i = 0; i < count; ++i) {
        VstMidiEvent& event = events[i];
        event = VstMidiEvent{};
        const uint8_t kind = in.byte();
        event.type = kind < 200 ? kVstMidiType : kind;
        event.byteSize = in.byte();
        event.deltaFrames = static_cast<int16_t>(in.word());
        event.midiData[0] = static_cast<char>(in.byte());
        event.midiData[1] = static_cast<char>(in.byte());
        event.midiData[2] = static_cast<char>(in.byte());
        storage[2 + i] = &event; // list->events[i], past the two entries the record declares
    }
    if (effect.processEvents(list) != 1)
        __builtin_trap();
}

void processBlock(RepeatEffect& effect, Reader& in) {
    const int32_t frames = 1 + in.word() % kMaxFrames;
    const float level = static_cast<float>(in.byte()) / 255.0f;
    std::vector<float> inLeft(static_cast<std::size_t>(frames));
    std::vector<float> inRight(inLeft.size());
    std::vector<float> outLeft(inLeft.size());
    std::vector<float> outRight(inLeft.size());
    uint32_t noise = 0x9E3779B9u ^ static_cast<uint32_t>(frames);
    for (std::size_t i = 0; i < inLeft.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        inLeft[i] = level * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
        inRight[i] = -inLeft[i];
    }
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    effect.processReplacing(inputs, outputs, frames);
    for (std::size_t i = 0; i < outLeft.size(); ++i) {
        if (!std::isfinite(outLeft[i]) || !std::isfinite(outRight[i]))
            __builtin_trap();
    }
}

// Made once: a new instance per input spent nearly all of the run making, activating and
// releasing its capture rings and program bank.
struct FuzzedEffect {
    RepeatEffect effect{fuzzHost};
    std::vector<uint8_t> madeBank;

    FuzzedEffect() {
        void* bank = nullptr;
        const int32_t size = effect.getChunk(&bank, false);
        if (size != kBankChunkSize)
            __builtin_trap();
        madeBank.assign(static_cast<uint8_t*>(bank), static_cast<uint8_t*>(bank) + size);
    }

    // Brings the instance back to what a host leaves after loading the bank it was made with:
    // the events the last input left waiting played (a block without audio flushes them), every
    // program and parameter as made, program 0, no repeat and no held note (the program change's
    // engine reset and controller 123, played by a second flush), the same block size, activated.
    // The capture rings keep what earlier inputs recorded, as across a host's resume; all of it
    // is finite noise of at most unit level, so a slice replayed from it is too.
    RepeatEffect& bringBack() {
        flush();
        if (effect.setChunk(madeBank.data(), kBankChunkSize, false) != 1)
            __builtin_trap();
        effect.setProgram(0);
        VstMidiEvent allNotesOff{};
        allNotesOff.type = kVstMidiType;
        allNotesOff.byteSize = sizeof allNotesOff;
        allNotesOff.midiData[0] = static_cast<char>(0xB0);
        allNotesOff.midiData[1] = 123;
        VstEvents list{};
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&allNotesOff);
        effect.processEvents(&list);
        flush();
        effect.setBlockSize(1024);
        effect.resume();
        return effect;
    }

private:
    void flush() {
        float left = 0.0f, right = 0.0f;
        float* channels[2] = {&left, &right};
        effect.processReplacing(channels, channels, 0);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No configuration folder, so no settings store: the fallback skin directory, no writes.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static FuzzedEffect fuzzed;
    RepeatEffect& effect = fuzzed.bringBack();
    Reader in(data, size);
    while (!in.atEnd()) {
        switch (in.byte() % 4) {
        case 0:
            sendEventList(effect, in);
            break;
        case 1:
            processBlock(effect, in);
            break;
        case 2: {
            const int32_t index = static_cast<int32_t>(in.byte() % 12) - 1;
            effect.setParameter(index, in.anyFloat());
            break;
        }
        default:
            effect.setBlockSize(in.word());
            break;
        }
    }
    return 0;
}

// SPDX-License-Identifier: MIT
#include "host/RenderScript.h"

#include <algorithm>

namespace {

bool isNoteOff(const TimedMidiEvent& event) {
    const uint8_t status = event.bytes[0] & 0xF0;
    return status == 0x80 || (status == 0x90 && event.bytes[2] == 0);
}

int64_t nextBlockBoundary(int64_t sample, int32_t blockSize) {
    return (sample + blockSize - 1) / blockSize * blockSize;
}

} // namespace

void RenderScript::addMidi(int64_t sample, std::array<uint8_t, 3> bytes) {
    midi.push_back({sample, bytes});
}

void RenderScript::addNote(int note, int64_t on, int64_t off) {
    const auto number = static_cast<uint8_t>(note & 0x7F);
    addMidi(on, {0x90, number, 127});
    addMidi(off, {0x80, number, 0});
}

void RenderScript::addParameter(int64_t sample, int32_t index, float value) {
    parameters.push_back({sample, index, value});
}

void RenderScript::addPadGesture(const PadGesture& pad, int64_t start, int64_t end,
                                 int32_t blockSize) {
    const int64_t press = nextBlockBoundary(start, blockSize);
    const int64_t release = std::max(nextBlockBoundary(end, blockSize), press + blockSize);
    addParameter(press, kPadPositionParameter, pad.x);
    addParameter(press, kPadCutoffParameter, pad.y);
    addParameter(press, kPadRepeatParameter, 1.0f);
    addParameter(press, kPadReverseParameter, pad.reverse ? 1.0f : 0.0f);
    // A ramp is a drag: the pointer reaches each block boundary while the pad is held, and
    // stands at the end point on the last block before the release.
    if (pad.ramps) {
        const int64_t lastMove = release - blockSize;
        for (int64_t at = press + blockSize; at <= lastMove; at += blockSize) {
            const double along =
                lastMove > press ? double(at - press) / double(lastMove - press) : 1.0;
            addParameter(at, kPadPositionParameter,
                         static_cast<float>(pad.x + (pad.endX - pad.x) * along));
            addParameter(at, kPadCutoffParameter,
                         static_cast<float>(pad.y + (pad.endY - pad.y) * along));
        }
    }
    // A released pad reports all four outputs as 0.
    for (int32_t index :
         {kPadPositionParameter, kPadCutoffParameter, kPadRepeatParameter, kPadReverseParameter})
        addParameter(release, index, 0.0f);
}

void RenderScript::finish() {
    std::stable_sort(midi.begin(), midi.end(),
                     [](const TimedMidiEvent& a, const TimedMidiEvent& b) {
                         if (a.sample != b.sample)
                             return a.sample < b.sample;
                         return isNoteOff(a) && !isNoteOff(b);
                     });
    std::stable_sort(
        parameters.begin(), parameters.end(),
        [](const TimedParameter& a, const TimedParameter& b) { return a.sample < b.sample; });
}

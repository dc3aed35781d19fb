// SPDX-License-Identifier: MIT
// What the render loop needs of a loaded plug-in, whatever its format: its channel counts, the
// start and end of processing, the transport of the next block, parameter changes and MIDI
// events due at the block's start or within it, and the block itself. Parameter values are
// VST 2 values (0..1; a list's entry k is k / 128).
#pragma once

#include "platform/vst2/VstAbi.h"

#include <cstdint>
#include <span>

class RenderPort {
public:
    virtual ~RenderPort() = default;

    virtual int32_t inputCount() const = 0;
    virtual int32_t outputCount() const = 0;
    virtual void resume() = 0;
    virtual void suspend() = 0;
    virtual void setTime(const VstTimeInfo& time) = 0;
    virtual void setParameter(int32_t index, float value) = 0;
    // Events of the next block, deltaFrames being their offsets in it.
    virtual void sendMidi(std::span<const VstMidiEvent> events) = 0;
    // One block: the outputs replace what they held.
    virtual void process(float** inputs, float** outputs, int32_t frames) = 0;
};

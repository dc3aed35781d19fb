// SPDX-License-Identifier: MIT
// The render loop of a host: resumes the plug-in, then for each block answers the time query
// with the tempo of that moment, applies the parameter changes due by the block's start, sends
// the MIDI events that fall inside the block at their offsets, calls processReplacing, and
// suspends the plug-in at the end. Audio streams through in chunks of whole blocks, so memory
// does not grow with the length of the input: the source is read a few chunks ahead and the
// sink written a few chunks behind, each on a thread of its own (ReadAhead, WriteBehind), while
// the plug-in plays on the calling thread; a source that may stall (a pipe) is read, played and
// written on the calling thread alone. The source and the sink are used by those threads alone
// until render returns; progress is called on the calling thread as chunks are played.
#pragma once

#include "host/AudioStream.h"
#include "host/RenderPort.h"
#include "host/RenderScript.h"
#include "host/TempoMap.h"

#include <cstddef>
#include <functional>
#include <optional>

// Frames done so far and the frames expected, when the source knows them.
using ProgressCallback = std::function<void(std::size_t done, std::optional<std::size_t> total)>;

class OfflineRenderer {
public:
    OfflineRenderer(RenderPort& plugin, int sampleRate, int32_t blockSize, const TempoMap& tempo);

    // Output as long as the input; the plug-in's first two outputs (one output is used twice).
    // Answers the number of frames rendered.
    std::size_t render(AudioSource& input, AudioSink& output, const RenderScript& script,
                       const ProgressCallback& progress = {});

private:
    void updateTimeInfo(std::size_t blockStart);

    RenderPort& plugin;
    int sampleRate;
    int32_t blockSize;
    const TempoMap& tempo;
};

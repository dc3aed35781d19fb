// SPDX-License-Identifier: MIT
// A PNG picture of a render: the input waveform above the output waveform on one time axis
// in bars, with the stretches where repeats were asked for shaded and labelled.
#pragma once

#include "host/AudioStream.h"
#include "host/RenderScript.h"

#include <string>
#include <vector>

struct WaveformPictureSpec {
    int width = 1400;
    int height = 640;
    int sampleRate = 44100;
    double bpm = 120.0;
    std::string title;
};

class AtomicOutputFile;

// Throws RenderError when the picture cannot be written.
void writeWaveformPicture(AtomicOutputFile& file, const StereoAudio& input,
                          const StereoAudio& output, const std::vector<MarkedRegion>& regions,
                          const WaveformPictureSpec& look);

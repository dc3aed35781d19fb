// Audio files through libsndfile: any format it reads in, the format of the output's file
// name extension out.
#pragma once

#include "host/RenderJob.h"

#include <string>
#include <vector>

struct StereoAudio {
    std::vector<float> left;
    std::vector<float> right;

    std::size_t frames() const { return left.size(); }
    void resize(std::size_t frames) {
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
    }
};

struct AudioFileContent {
    StereoAudio audio;
    int sampleRate = 44100;
    int channels = 2;
    // libsndfile's format word: container and sample encoding.
    int format = 0;
};

// Reads a mono or stereo file; mono is played on both channels. Throws RenderError for a
// missing or unreadable file, a file that is not audio, or more than two channels.
AudioFileContent readAudioFile(const std::string& path);

// Writes stereo audio to path in the container its extension names (WAV otherwise), with the
// sample encoding of sourceFormat unless `encoding` chooses one. Writes to a temporary file and
// renames it, so a failure leaves nothing at path. Throws RenderError.
void writeAudioFile(const std::string& path, const StereoAudio& audio, int sampleRate,
                    int sourceFormat, SampleFormat encoding);

// The libsndfile format word writeAudioFile would use; throws RenderError when the container
// cannot hold the encoding.
int outputFormatFor(const std::string& path, int sourceFormat, SampleFormat encoding);

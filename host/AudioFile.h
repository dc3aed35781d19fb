// SPDX-License-Identifier: MIT
// Audio files through libsndfile, streamed: any format it reads in, block by block; out, the
// type the output's name (or --type) names, with the input's sample encoding where it fits.
#pragma once

#include "host/AudioStream.h"
#include "host/CheckedDescriptor.h"
#include "host/RenderJob.h"

#include <memory>
#include <sndfile.h>
#include <string>
#include <vector>

// A mono or stereo file, or standard input ("-"); mono is played on both channels.
class AudioFileReader : public AudioSource {
public:
    // Throws RenderError for a missing or unreadable file, a file that is not audio, or more
    // than two channels.
    explicit AudioFileReader(const std::string& path);

    std::size_t read(float* left, float* right, std::size_t frames) override;
    std::optional<std::size_t> expectedFrames() const override;
    bool mayStall() const override { return fromPipe; }

    int sampleRate() const { return info.samplerate; }
    int channels() const { return info.channels; }
    // libsndfile's format word: container and sample encoding.
    int format() const { return info.format; }
    // After the last read: why fewer frames came than the file's header promised (a truncated
    // file), or empty.
    std::string shortfall() const;

private:
    std::string path;
    SF_INFO info{};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file{nullptr, &sf_close};
    std::vector<float> interleaved;
    std::size_t framesRead = 0;
    bool ended = false;
    bool fromPipe = false;
};

struct OutputFormat {
    int format = 0; // libsndfile's format word
    int sampleRate = 44100;
    int channels = 2;
};

// Writes the rendered stereo blocks to an open file descriptor in the chosen format: both
// channels, or their mix for a mono output. Counts the samples an integer encoding clips.
class AudioFileWriter : public AudioSink {
public:
    // Throws RenderError when libsndfile cannot write that format there (for instance a WAV
    // file to a pipe).
    AudioFileWriter(int descriptor, std::string name, const OutputFormat& format);

    void write(const float* left, const float* right, std::size_t frames) override;
    // Completes the file (the encoder's last frames, the header); throws RenderError naming
    // the cause when any of it, or any earlier write, failed.
    void finish();

    std::size_t frames() const { return framesWritten; }
    std::size_t clippedSamples() const { return clipped; }
    // The largest magnitude written, before any clipping.
    float peak() const { return peakLevel; }

private:
    void throwWriteFailure() const;

    std::string name;
    OutputFormat output;
    bool clips;
    // Seekable outputs go through it, so every write libsndfile makes is checked.
    std::unique_ptr<CheckedDescriptor> checked;
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file{nullptr, &sf_close};
    std::vector<float> interleaved;
    std::size_t framesWritten = 0;
    std::size_t clipped = 0;
    float peakLevel = 0.0f;
};

// The libsndfile format word for the output: the container of `type` (an extension; empty:
// the extension of path, WAV without one), with the sample encoding of sourceFormat unless
// `encoding` chooses one. Throws UsageError for a type libsndfile cannot write and RenderError
// when the container cannot hold the encoding, the sample rate or the channels.
int outputFormatFor(const std::string& path, const std::string& type, int sourceFormat,
                    SampleFormat encoding, int sampleRate, int channels);

// "WAV 16-bit", "FLAC 24-bit", "Ogg Vorbis"...: a format word for people.
std::string describeFormat(int format);

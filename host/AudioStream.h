// SPDX-License-Identifier: MIT
// Stereo audio as a stream of blocks: a source the renderer reads from and a sink it writes to,
// so a render holds only a few blocks whatever the length of the file.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills up to `frames` samples of each channel; answers how many, 0 at the end.
    virtual std::size_t read(float* left, float* right, std::size_t frames) = 0;
    // The length the source expects to deliver, when it is known before the end.
    virtual std::optional<std::size_t> expectedFrames() const = 0;
    // True when a read may wait on another program for as long as it likes (a pipe); a file or
    // memory answers at once.
    virtual bool mayStall() const { return false; }
};

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void write(const float* left, const float* right, std::size_t frames) = 0;
};

// Audio held whole in memory: the demo's loop and what was made of it.
struct StereoAudio {
    std::vector<float> left;
    std::vector<float> right;

    std::size_t frames() const { return left.size(); }
    void resize(std::size_t frames) {
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
    }
};

class MemorySource : public AudioSource {
public:
    explicit MemorySource(const StereoAudio& audio) : audio(audio) {}
    std::size_t read(float* left, float* right, std::size_t frames) override;
    std::optional<std::size_t> expectedFrames() const override { return audio.frames(); }

private:
    const StereoAudio& audio;
    std::size_t position = 0;
};

class MemorySink : public AudioSink {
public:
    void write(const float* left, const float* right, std::size_t frames) override;
    StereoAudio audio;
};

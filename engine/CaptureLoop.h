// SPDX-License-Identifier: MIT
// CaptureLoop: one channel's capture ring and repeat player.
//
// Every processed sample is recorded into a ring of `capacity` samples. While active, the loop
// freezes the `sliceLength` samples recorded just before `start` and plays them in place of the
// input, forwards or backwards, with a kFadeLength-sample linear fade at every wrap.
//
//   beat modes:   sliceLength = beats(row) * sampleRate * 60 / tempo, row = trunc(position * 6)
//   pitched mode: sliceLength = sampleRate / (20 * 2^(4 * position))     (20..320 Hz)
//
// Both truncated toward zero and held within 1..capacity/2. The slice is copied from the ring two
// samples per played sample (one from each end), so playback in either direction only ever reads
// samples already copied and no call copies more than that. Allocates only in `allocate`.
//
// Ring sizes follow the sample rate: captureLength(rate) = ceil(kCaptureLength * rate / 44100),
// four seconds, so the longest slice (capacity/2) is two seconds of audio at every rate.
#pragma once

#include "engine/ZeroedFloatBuffer.h"

#include <cstddef>
#include <cstdint>
#include <limits>

constexpr int32_t kCaptureLength = 176400; // ring size, samples: 4 s at kCaptureRate
constexpr int32_t kCaptureRate = 44100;    // the rate kCaptureLength is counted at, Hz
// Rings are sized for at most this rate (384 kHz, the highest in common use); above it the
// longest slice is shorter than two seconds rather than the rings growing without bound.
constexpr int32_t kMaxCaptureRate = 384000;
constexpr int32_t kFadeLength = 40; // wrap fade, samples

constexpr int32_t kModeDivisions = 0;     // rows of 1/4 .. 4 beats
constexpr int32_t kModeFineDivisions = 1; // rows of 1/16 .. 4 beats
constexpr int32_t kModePitched = 2;       // repeat rate 20 .. 320 Hz

class CaptureLoop {
public:
    CaptureLoop() = default;
    CaptureLoop(const CaptureLoop&) = delete;
    CaptureLoop& operator=(const CaptureLoop&) = delete;

    // Ring samples for a sample rate (Hz): four seconds, rounded up, for rates in
    // 1..kMaxCaptureRate; rates outside that range get the size of the nearest end.
    static int32_t captureLength(int32_t sampleRate);
    // Samples of storage a loop of `capacity` uses: the ring, then a slice buffer of capacity/2.
    static constexpr std::size_t storageLength(int32_t capacity) {
        return static_cast<std::size_t>(capacity) + static_cast<std::size_t>(capacity / 2);
    }

    // Releases any buffers, then takes zero-filled ring and slice buffers (storageLength) from
    // the system: their pages become resident only where audio is written. Answers false,
    // leaving the loop without buffers (capacity 0), when the memory is not available or
    // `capacity` is below 2 (no slice of at least one sample fits).
    bool allocate(int32_t capacity);
    // The same with zero-filled storage of storageLength(capacity) samples that the caller owns
    // and keeps until the loop is destroyed or given other buffers; null storage leaves the loop
    // without.
    bool useBuffers(float* storage, int32_t capacity);
    bool hasBuffers() const { return capacity_ > 0; }
    // Forgets everything recorded: the ring holds zeros again, the write index is 0 and the loop
    // is stopped with no slice and no fade, as after useBuffers. Mode, direction, position and
    // timing stay. Allocates nothing; costs one pass over the ring.
    void clearHistory();

    void setPosition(float position) { position_ = position; }
    void setMode(int32_t mode) { mode_ = mode; }
    void setDirection(int32_t direction) { direction_ = direction; }
    // The sample rate (Hz) and tempo (beats per minute) the next slice length is computed for.
    void setTiming(int32_t sampleRate, float tempo) {
        sampleRate_ = sampleRate;
        tempo_ = tempo;
    }

    // Begins a new slice anchored at the current write index; the length is fixed by the next
    // `process`. Direction, mode, position and a running fade are kept.
    void start();
    // Ends the repeat; everything else is kept, so a fade still counting carries into the next one.
    void stop() { active_ = false; }

    // Records `count` samples of `input` and writes `output`: the repeat while active, else the
    // input. `output` may be `input` itself (in place); other overlaps are not allowed. Without
    // buffers the output is the input. Works in runs (block copies) wherever that gives exactly
    // the result of processSampleBySample.
    void process(const float* input, float* output, int32_t count);
    void process(float* buffer, int32_t count) { process(buffer, buffer, count); }
    // The same processing in place, one sample at a time: record, copy step, output, advance.
    // It defines what `process` computes; `process` falls back to it where runs would differ.
    void processSampleBySample(float* buffer, int32_t count);

    // Length in samples for a mode and position at the given rate and tempo, clamped to
    // 1..maxLength. Exposed for tests and for callers that want to show the slice length.
    static int32_t candidateLength(int32_t mode, float position, int32_t sampleRate, float tempo,
                                   int32_t maxLength);
    // Row of the division table selected by a position.
    static int32_t divisionRow(float position);
    // Beats of a division row in a beat mode (1 beat for modes outside the table).
    static double divisionBeats(int32_t mode, int32_t row);

    bool isActive() const { return active_; }
    bool sliceComplete() const { return sliceComplete_; }
    int32_t mode() const { return mode_; }
    int32_t direction() const { return direction_; }
    float position() const { return position_; }
    int32_t sliceLength() const { return sliceLength_; }
    int32_t capacity() const { return capacity_; }
    int32_t writeIndex() const { return writeIndex_; }
    int32_t anchor() const { return anchor_; }
    int32_t playIndex() const { return playIndex_; }
    int32_t filled() const { return filled_; }
    int32_t fadeCount() const { return fadeCount_; }
    float fadeOffset() const { return fadeOffset_; }
    const float* ring() const { return ring_; }
    const float* slice() const { return slice_; }

private:
    int32_t cachedCandidateLength(int32_t limit);
    void chooseSliceLength();
    int32_t sliceStart() const;
    int32_t ringDistance(int32_t from, int32_t to) const;
    bool canPlayInRuns(int32_t count) const;
    void record(const float* buffer, int32_t count);
    void copyToSlice(int32_t first, int32_t count);
    void playInRuns(const float* input, float* output, int32_t count);
    void playSampleBySample(const float* input, float* output, int32_t count);
    float playOne();
    void wrap(float output);
    void startFade(float produced, float target);
    void completeSlice();

    // The arguments of the last candidateLength and its answer (position NaN: none kept).
    struct LengthQuery {
        int32_t mode;
        float position;
        int32_t sampleRate;
        float tempo;
        int32_t limit;
        bool operator==(const LengthQuery&) const = default;
    };
    LengthQuery lastQuery_{0, std::numeric_limits<float>::quiet_NaN(), 0, 0.0f, 0};
    int32_t lastLength_ = 0;

    bool sliceComplete_ = false;
    int32_t mode_ = kModeDivisions;
    int32_t direction_ = 1;
    float position_ = 0.0f;
    int32_t sampleRate_ = 44100;
    float tempo_ = 120.0f;
    int32_t sliceLength_ = -1; // -1 until the first process after start
    bool active_ = false;
    // The ring and then the slice buffer, capacity samples each: the loop's own block (from
    // allocate) or storage lent by the owner (useBuffers).
    ZeroedFloatBuffer ownBuffers_;
    float* ring_ = nullptr;
    float* slice_ = nullptr; // capacity/2 samples
    int32_t capacity_ = 0;
    int32_t writeIndex_ = 0;
    int32_t anchor_ = 0;
    int32_t playIndex_ = 0;
    int32_t filled_ = 0; // copy steps done for the current slice
    int32_t fadeCount_ = 0;
    float fadeOffset_ = 0.0f;
    float fadeStep_ = 0.0f;
};

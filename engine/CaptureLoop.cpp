// SPDX-License-Identifier: MIT
#include "engine/CaptureLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Beats per division row, rows 0..6, for the two beat modes.
constexpr double kDivisionBeats[2][7] = {
    {0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0},
    {0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0},
};
constexpr int32_t kLastRow = 6;

// Notes set the position to k/6, which a float cannot hold exactly: 5/6 rounds to 0.83333331,
// and 0.83333331 * 6 truncates to row 4. A float lies within half a step (2^-25 of a position
// below 1) of the value it rounds, so float(k/6) * 6 falls at most 6 * 2^-25 = 1.8e-7 rows short
// of k. A position within this many rows below a boundary counts as the row above: a few float
// steps, so every position a control or note aims at any other row keeps its truncated row.
constexpr double kRowTolerance = 1e-6;
// Positions scaled beyond this many rows (or not numbers) select no row of the table.
constexpr double kRowLimit = 1e6;

// The output of a loop that does not repeat: the input, wherever the output lies.
void passThrough(const float* input, float* output, int32_t count) {
    if (output != input && count > 0)
        std::memmove(output, input, static_cast<std::size_t>(count) * sizeof(float));
}

} // namespace

int32_t CaptureLoop::captureLength(int32_t sampleRate) {
    const int64_t rate = std::clamp(sampleRate, int32_t{1}, kMaxCaptureRate);
    return static_cast<int32_t>((int64_t{kCaptureLength} * rate + kCaptureRate - 1) / kCaptureRate);
}

bool CaptureLoop::allocate(int32_t capacity) {
    ownBuffers_.release();
    if (capacity >= 2)
        ownBuffers_.allocate(storageLength(capacity));
    return useBuffers(ownBuffers_.get(), capacity);
}

// The slice buffer needs no clearing: playback reads only slice samples copied for the slice
// that plays them.
void CaptureLoop::clearHistory() {
    if (ring_)
        std::memset(ring_, 0, static_cast<std::size_t>(capacity_) * sizeof(float));
    writeIndex_ = 0;
    playIndex_ = 0;
    active_ = false;
    anchor_ = 0;
    filled_ = 0;
    sliceLength_ = -1;
    sliceComplete_ = false;
    fadeCount_ = 0;
    fadeOffset_ = 0.0f;
    fadeStep_ = 0.0f;
}

bool CaptureLoop::useBuffers(float* storage, int32_t capacity) {
    if (storage != ownBuffers_.get())
        ownBuffers_.release();
    ring_ = nullptr;
    slice_ = nullptr;
    capacity_ = 0;
    writeIndex_ = 0;
    playIndex_ = 0;
    // A slice of the old ring means nothing in the new one.
    active_ = false;
    anchor_ = 0;
    filled_ = 0;
    sliceLength_ = -1;
    sliceComplete_ = false;
    if (!storage || capacity < 2)
        return false;
    ring_ = storage;
    slice_ = storage + capacity;
    capacity_ = capacity;
    return true;
}

void CaptureLoop::start() {
    playIndex_ = 0;
    filled_ = 0;
    active_ = true;
    anchor_ = writeIndex_;
    sliceComplete_ = false;
    sliceLength_ = -1;
}

int32_t CaptureLoop::divisionRow(float position) {
    const double rows = static_cast<double>(position) * 6.0;
    if (!(std::fabs(rows) < kRowLimit))
        return kLastRow + 1;
    return static_cast<int32_t>(rows + kRowTolerance);
}

double CaptureLoop::divisionBeats(int32_t mode, int32_t row) {
    if (mode != kModeDivisions && mode != kModeFineDivisions)
        return 1.0;
    if (row < 0 || row > kLastRow)
        row = kLastRow;
    return kDivisionBeats[mode][row];
}

int32_t CaptureLoop::candidateLength(int32_t mode, float position, int32_t sampleRate, float tempo,
                                     int32_t maxLength) {
    double length;
    if (mode == kModePitched)
        length = sampleRate / (20.0 * std::pow(2.0, 4.0 * position));
    else
        length = divisionBeats(mode, divisionRow(position)) * sampleRate * 60.0 / tempo;
    // A length that is not a number or is out of range (tempo 0 or negative, no sample rate, a
    // position far outside 0..1) is held to the nearest legal one: at or above the limit,
    // infinite (tempo 0) or NaN gives the longest slice, anything below one sample gives one.
    if (!(length < maxLength))
        return maxLength;
    if (length < 1.0)
        return 1;
    return static_cast<int32_t>(length);
}

// candidateLength is a function of its arguments alone (a power in the pitched mode), asked for
// at every render of a complete slice; the answer is kept until an argument changes. A NaN
// position never equals itself and is computed each time.
int32_t CaptureLoop::cachedCandidateLength(int32_t limit) {
    LengthQuery query{mode_, position_, sampleRate_, tempo_, limit};
    if (!(query == lastQuery_)) {
        lastLength_ = candidateLength(mode_, position_, sampleRate_, tempo_, limit);
        lastQuery_ = query;
    }
    return lastLength_;
}

void CaptureLoop::chooseSliceLength() {
    const int32_t limit = capacity_ / 2;
    const bool keepLength = !sliceComplete_ && sliceLength_ != -1;
    if (keepLength)
        return;
    const int32_t length = cachedCandidateLength(limit);
    if (!sliceComplete_ || mode_ == kModePitched || sliceLength_ == -1)
        sliceLength_ = length;
    else
        sliceLength_ = std::min(length, sliceLength_);
    sliceLength_ = std::min(sliceLength_, limit);
}

void CaptureLoop::process(const float* input, float* output, int32_t count) {
    if (!hasBuffers()) {
        passThrough(input, output, count);
        return;
    }
    if (!active_) {
        record(input, count);
        passThrough(input, output, count);
        return;
    }
    chooseSliceLength();
    if (canPlayInRuns(count))
        playInRuns(input, output, count);
    else
        playSampleBySample(input, output, count);
    completeSlice();
}

void CaptureLoop::processSampleBySample(float* buffer, int32_t count) {
    if (!hasBuffers())
        return;
    if (!active_) {
        record(buffer, count);
        return;
    }
    chooseSliceLength();
    playSampleBySample(buffer, buffer, count);
    completeSlice();
}

void CaptureLoop::completeSlice() {
    if (sliceLength_ / 2 < filled_)
        sliceComplete_ = true;
}

// Samples from ring index `from` forward to `to`, both in 0..capacity-1: (to - from) mod capacity
// without a division.
int32_t CaptureLoop::ringDistance(int32_t from, int32_t to) const {
    const int32_t distance = to - from;
    return distance < 0 ? distance + capacity_ : distance;
}

int32_t CaptureLoop::sliceStart() const {
    const int32_t start = anchor_ - sliceLength_;
    return start < 0 ? start + capacity_ : start;
}

// Recording the whole block, then copying, then playing gives the sample-by-sample result when
// no copy step reads a ring sample this block records, and no played sample is one a later copy
// step of this block writes. The first holds unless the block's writes reach the slice's span of
// the ring. The second holds for the copy that follows a start: playback begins at index 0 and
// moves one sample per sample, while each copy step extends the copied part at both ends by one,
// so every played sample was copied earlier (and a copy step only ever writes ring[start + j] to
// slice[j], so copying it again changes nothing). A copy resumed after a pitched slice grew does
// not begin at the play index, so it goes sample by sample.
bool CaptureLoop::canPlayInRuns(int32_t count) const {
    if (filled_ > sliceLength_ / 2)
        return true;
    if (sliceComplete_)
        return false;
    const int32_t start = sliceStart();
    const int32_t writesIntoSpan = ringDistance(start, writeIndex_);
    const int32_t spanAfterWrites = ringDistance(writeIndex_, start);
    return writesIntoSpan >= sliceLength_ && spanAfterWrites >= count;
}

void CaptureLoop::record(const float* buffer, int32_t count) {
    while (count > 0) {
        const int32_t run = std::min(count, capacity_ - writeIndex_);
        std::memcpy(ring_ + writeIndex_, buffer, static_cast<std::size_t>(run) * sizeof(float));
        writeIndex_ += run;
        if (writeIndex_ == capacity_)
            writeIndex_ = 0;
        buffer += run;
        count -= run;
    }
}

// slice[first + k] = ring[start + first + k] for k in 0..count-1, the ring read across its end.
void CaptureLoop::copyToSlice(int32_t first, int32_t count) {
    int32_t from = sliceStart() + first;
    if (from >= capacity_)
        from -= capacity_;
    float* to = slice_ + first;
    while (count > 0) {
        const int32_t run = std::min(count, capacity_ - from);
        std::memcpy(to, ring_ + from, static_cast<std::size_t>(run) * sizeof(float));
        to += run;
        count -= run;
        from = 0;
    }
}

void CaptureLoop::playInRuns(const float* input, float* buffer, int32_t count) {
    record(input, count);

    const int32_t length = sliceLength_;
    const int32_t copySteps = std::min(count, length / 2 + 1 - filled_);
    if (copySteps > 0) {
        copyToSlice(filled_, copySteps);
        copyToSlice(length - filled_ - copySteps, copySteps);
        filled_ += copySteps;
    }

    const float* const slice = slice_;
    for (int32_t i = 0; i < count;) {
        if (playIndex_ >= length || (direction_ != 1 && direction_ != -1)) {
            buffer[i++] = playOne();
            continue;
        }
        // A run ends at the wrap, at the end of the block or, while fading, at the fade's end.
        const int32_t toWrap = direction_ == 1 ? length - playIndex_ : playIndex_ + 1;
        int32_t run = std::min(count - i, toWrap);
        float* const out = buffer + i;
        const float* const from = slice + playIndex_;
        if (fadeCount_ > 0) {
            run = std::min(run, fadeCount_);
            // Single float additions and subtractions round exactly as the double ones of
            // playOne do (a double holds every sum of two floats closely enough).
            float offset = fadeOffset_;
            const float step = fadeStep_;
            for (int32_t k = 0; k < run; ++k) {
                out[k] = from[k * direction_] + offset;
                offset -= step;
            }
            fadeOffset_ = offset;
            fadeCount_ -= run;
        } else if (direction_ == 1) {
            std::memcpy(out, from, static_cast<std::size_t>(run) * sizeof(float));
        } else {
            for (int32_t k = 0; k < run; ++k)
                out[k] = from[-k];
        }
        playIndex_ += run * direction_;
        i += run;
        wrap(out[run - 1]);
    }
}

void CaptureLoop::playSampleBySample(const float* input, float* output, int32_t count) {
    float* const ring = ring_;
    float* const slice = slice_;
    const int32_t length = sliceLength_;
    const int32_t lastCopy = length / 2;
    const int32_t start = sliceStart();

    for (int32_t i = 0; i < count; ++i) {
        ring[writeIndex_] = input[i];
        if (++writeIndex_ == capacity_)
            writeIndex_ = 0;

        if (filled_ <= lastCopy) {
            int32_t front = start + filled_;
            if (front >= capacity_)
                front -= capacity_;
            int32_t back = anchor_ - filled_ - 1;
            if (back < 0)
                back += capacity_;
            slice[filled_] = ring[front];
            slice[length - filled_ - 1] = ring[back];
            ++filled_;
        }

        output[i] = playOne();
    }
}

float CaptureLoop::playOne() {
    float output = slice_[static_cast<std::size_t>(playIndex_)];
    if (fadeCount_ > 0) {
        output = static_cast<float>(static_cast<double>(output) + fadeOffset_);
        fadeOffset_ = static_cast<float>(static_cast<double>(fadeOffset_) - fadeStep_);
        --fadeCount_;
    }
    playIndex_ += direction_;
    wrap(output);
    return output;
}

void CaptureLoop::wrap(float output) {
    if (playIndex_ < 0) {
        playIndex_ = sliceLength_ - 1;
        startFade(output, slice_[static_cast<std::size_t>(playIndex_)]);
    } else if (playIndex_ >= sliceLength_) {
        playIndex_ = 0;
        startFade(output, slice_[0]);
    }
}

// The offset starts at the jump from the sample just played to the one the wrap lands on and
// falls linearly to zero over kFadeLength samples, so the loop joins its next cycle without a step.
void CaptureLoop::startFade(float produced, float target) {
    const double jump = static_cast<double>(produced) - static_cast<double>(target);
    fadeCount_ = kFadeLength;
    fadeOffset_ = static_cast<float>(jump);
    fadeStep_ = static_cast<float>(jump / kFadeLength);
}

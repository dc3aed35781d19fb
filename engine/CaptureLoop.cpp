#include "engine/CaptureLoop.h"

#include "engine/HostValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Beats per division row, rows 0..6, for the two beat modes.
constexpr double kDivisionBeats[2][7] = {
    {0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0},
    {0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0},
};
constexpr int32_t kLastRow = 6;

// Notes set the position to k/6, which a float cannot hold exactly: 5/6 rounds to 0.83333331,
// and 0.83333331 * 6 truncates to row 4. A position within this many rows below a boundary
// counts as the row above. It is about 30 float steps of the position, far closer than a
// control or a note can aim, so every other position keeps its truncated row.
constexpr double kRowTolerance = 1e-5;
// Positions scaled beyond this many rows (or not numbers) select no row of the table.
constexpr double kRowLimit = 1e6;

} // namespace

bool CaptureLoop::allocate(int32_t capacity) {
    ring_.reset();
    slice_.reset();
    capacity_ = 0;
    writeIndex_ = 0;
    playIndex_ = 0;
    // A slice of the old ring means nothing in the new one.
    active_ = false;
    anchor_ = 0;
    filled_ = 0;
    sliceLength_ = -1;
    sliceComplete_ = false;
    if (capacity < 2)
        return false;
    const auto size = static_cast<std::size_t>(capacity);
    ring_.reset(new (std::nothrow) float[size]());
    slice_.reset(new (std::nothrow) float[size]());
    if (!ring_ || !slice_) {
        ring_.reset();
        slice_.reset();
        return false;
    }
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

void CaptureLoop::chooseSliceLength() {
    const int32_t limit = capacity_ / 2;
    const bool keepLength = !sliceComplete_ && sliceLength_ != -1;
    if (keepLength)
        return;
    const int32_t length =
        candidateLength(mode_, position_, gSampleRate.load(std::memory_order_relaxed),
                        gTempo.load(std::memory_order_relaxed), limit);
    if (!sliceComplete_ || mode_ == kModePitched || sliceLength_ == -1)
        sliceLength_ = length;
    else
        sliceLength_ = std::min(length, sliceLength_);
    sliceLength_ = std::min(sliceLength_, limit);
}

void CaptureLoop::process(float* buffer, int32_t count) {
    if (!hasBuffers())
        return;
    if (!active_) {
        record(buffer, count);
        return;
    }
    chooseSliceLength();
    play(buffer, count);
    if (sliceLength_ / 2 < filled_)
        sliceComplete_ = true;
}

void CaptureLoop::record(float* buffer, int32_t count) {
    while (count > 0) {
        const int32_t run = std::min(count, capacity_ - writeIndex_);
        std::memcpy(ring_.get() + writeIndex_, buffer,
                    static_cast<std::size_t>(run) * sizeof(float));
        writeIndex_ += run;
        if (writeIndex_ == capacity_)
            writeIndex_ = 0;
        buffer += run;
        count -= run;
    }
}

void CaptureLoop::play(float* buffer, int32_t count) {
    float* const ring = ring_.get();
    float* const slice = slice_.get();
    const int32_t length = sliceLength_;
    const int32_t lastCopy = length / 2;
    int32_t sliceStart = anchor_ - length;
    if (sliceStart < 0)
        sliceStart += capacity_;

    for (int32_t i = 0; i < count; ++i) {
        ring[writeIndex_] = buffer[i];
        if (++writeIndex_ == capacity_)
            writeIndex_ = 0;

        if (filled_ <= lastCopy) {
            int32_t front = sliceStart + filled_;
            if (front >= capacity_)
                front -= capacity_;
            int32_t back = anchor_ - filled_ - 1;
            if (back < 0)
                back += capacity_;
            slice[filled_] = ring[front];
            slice[length - filled_ - 1] = ring[back];
            ++filled_;
        }

        float output = slice[playIndex_];
        if (fadeCount_ > 0) {
            output = static_cast<float>(static_cast<double>(output) + fadeOffset_);
            fadeOffset_ = static_cast<float>(static_cast<double>(fadeOffset_) - fadeStep_);
            --fadeCount_;
        }
        buffer[i] = output;

        playIndex_ += direction_;
        if (playIndex_ < 0) {
            playIndex_ = length - 1;
            startFade(output, slice[playIndex_]);
        } else if (playIndex_ >= length) {
            playIndex_ = 0;
            startFade(output, slice[0]);
        }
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

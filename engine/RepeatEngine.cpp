// SPDX-License-Identifier: MIT
#include "engine/RepeatEngine.h"

#include "engine/MenuReading.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Control values the engine compares exactly: anything in between changes nothing.
constexpr float kSwitchOn = 1.0f;
constexpr float kSwitchOff = 0.0f;
constexpr float kReverseOn = 1.0f;
constexpr int32_t kFilterLowPass = 1;
constexpr int32_t kFilterHighPass = 2;
constexpr float kPitchedModeValue = 2.0f;
// The high-pass filter's cutoff range ends lower (about 7650 Hz), where it still sounds.
constexpr double kHighPassCutoffScale = 0.8;

constexpr double kNotesPerRange = 6.0; // beat modes: notes 48..54 span the division rows
constexpr double kFirstBeatNote = 48.0;
constexpr double kPitchedNotes = 100.0; // pitched mode: notes 0..100 span 20..320 Hz

void passThrough(const float* input, float* output, int32_t count) {
    if (output != input)
        std::memmove(output, input, static_cast<std::size_t>(count) * sizeof(float));
}

} // namespace

RepeatEngine::RepeatEngine() : RepeatEngine(kCaptureLength) {}

RepeatEngine::RepeatEngine(int32_t captureLength) {
    takeBuffers(captureLength);
}

// One block from the system holds the ring and the slice buffer of both loops: one request (and
// one release) per instance. Without it the engine stays in place but refuses every render, so
// the host hears the dry input instead of the plug-in failing to load or crashing later.
bool RepeatEngine::takeBuffers(int32_t captureLength) {
    leftLoop_.useBuffers(nullptr, 0);
    rightLoop_.useBuffers(nullptr, 0);
    captureBuffers_.release();
    if (captureLength < 2)
        return false;
    const std::size_t perLoop = CaptureLoop::storageLength(captureLength);
    if (perLoop > SIZE_MAX / 2 || !captureBuffers_.allocate(2 * perLoop))
        return false;
    leftLoop_.useBuffers(captureBuffers_.get(), captureLength);
    rightLoop_.useBuffers(captureBuffers_.get() + perLoop, captureLength);
    return true;
}

bool RepeatEngine::prepare(int32_t sampleRate) {
    const int32_t length = CaptureLoop::captureLength(sampleRate);
    if (!hasBuffers() || captureLength() != length) {
        forgetRepeats();
        if (!takeBuffers(length))
            return false;
    }
    captureBuffers_.touchPages();
    return true;
}

void RepeatEngine::clearHistory() {
    leftLoop_.clearHistory();
    rightLoop_.clearHistory();
    forgetRepeats();
}

// Loops stopped, filters silent, no held note, no switch repeat running: a switch still on
// starts a new repeat at the next render.
void RepeatEngine::forgetRepeats() {
    stopLoops();
    heldNotes_ = 0;
    controlRepeatActive_ = false;
    leftFilter_.clear();
    rightFilter_.clear();
}

void RepeatEngine::setBuffers(int32_t blockSize) {
    blockSize_ = blockSize;
}

void RepeatEngine::noteOn(int32_t note) {
    ++heldNotes_;
    const double position =
        menuValue(input(EngineInput::RepeatMode), kNumRepeatModes) == kPitchedModeValue
            ? note / kPitchedNotes
            : (note - kFirstBeatNote) / kNotesPerRange;
    const float notePosition = static_cast<float>(position);
    if (notePosition > 1.0f || notePosition < 0.0f)
        return;
    setPosition(notePosition);
    if (heldNotes_ == 1)
        startLoops();
}

void RepeatEngine::noteOff() {
    --heldNotes_;
    if (heldNotes_ <= 0) {
        stopLoops();
        heldNotes_ = 0;
    }
}

void RepeatEngine::reset() {
    stopLoops();
    heldNotes_ = 0;
}

void RepeatEngine::render(int32_t count, const float* inputLeft, const float* inputRight,
                          float* left, float* right) {
    DenormalGuard floatMode{DenormalGuard::OnDemand{}};
    render(count, inputLeft, inputRight, left, right, floatMode);
}

void RepeatEngine::render(int32_t count, const float* inputLeft, const float* inputRight,
                          float* left, float* right, DenormalGuard& floatMode) {
    if (count < 1)
        return;
    if (count > blockSize_ || !hasBuffers()) {
        passThrough(inputLeft, left, count);
        passThrough(inputRight, right, count);
        return;
    }

    const int32_t sampleRate = inputs_.sampleRate();
    const float tempo = inputs_.tempo();
    // Asked again after the switch is read: another thread may have turned it on in between.
    if (mayComputeSamples())
        floatMode.engage();
    updateSwitchRepeat(sampleRate);
    if (mayComputeSamples())
        floatMode.engage();

    const int32_t mode = repeatModeOf(input(EngineInput::RepeatMode));
    leftLoop_.setMode(mode);
    rightLoop_.setMode(mode);
    leftLoop_.setTiming(sampleRate, tempo);
    rightLoop_.setTiming(sampleRate, tempo);
    leftLoop_.process(inputLeft, left, count);
    rightLoop_.process(inputRight, right, count);

    // The filters follow the switch, not the loops: after a note-off has stopped the loops within
    // a switch repeat they run on the dry input.
    if (controlRepeatActive_) {
        const int32_t filterType = filterTypeOf(input(EngineInput::FilterType));
        if (filterType == kFilterLowPass)
            SvfFilter::processLowPassPair(leftFilter_, rightFilter_, left, right, count);
        else if (filterType == kFilterHighPass)
            SvfFilter::processHighPassPair(leftFilter_, rightFilter_, left, right, count);
    }
}

// Stopped loops only record and pass the input through; fades and filters run only in a repeat.
bool RepeatEngine::mayComputeSamples() const {
    return leftLoop_.isActive() || rightLoop_.isActive() || controlRepeatActive_ ||
           input(EngineInput::Repeat) == kSwitchOn;
}

void RepeatEngine::updateSwitchRepeat(int32_t sampleRate) {
    const float repeatSwitch = input(EngineInput::Repeat);
    if (repeatSwitch == kSwitchOn) {
        setPosition(input(EngineInput::Position));

        // The pad's top is the open end: the filters get 1 minus the cutoff control.
        double cutoff = 1.0 - static_cast<double>(input(EngineInput::Cutoff));
        if (filterTypeOf(input(EngineInput::FilterType)) == kFilterHighPass)
            cutoff *= kHighPassCutoffScale;
        leftFilter_.setParams(static_cast<float>(cutoff), input(EngineInput::Resonance),
                              sampleRate);
        rightFilter_.copyParams(leftFilter_);

        const int32_t direction = input(EngineInput::Reverse) == kReverseOn ? -1 : 1;
        leftLoop_.setDirection(direction);
        rightLoop_.setDirection(direction);

        if (!controlRepeatActive_) {
            startLoops();
            controlRepeatActive_ = true;
        }
    } else if (controlRepeatActive_ && repeatSwitch == kSwitchOff) {
        stopLoops();
        leftFilter_.clear();
        rightFilter_.clear();
        controlRepeatActive_ = false;
    }
}

void RepeatEngine::setPosition(float position) {
    leftLoop_.setPosition(position);
    rightLoop_.setPosition(position);
}

void RepeatEngine::startLoops() {
    leftLoop_.start();
    rightLoop_.start();
}

void RepeatEngine::stopLoops() {
    leftLoop_.stop();
    rightLoop_.stop();
}

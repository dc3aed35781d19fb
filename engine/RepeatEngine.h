// SPDX-License-Identifier: MIT
// RepeatEngine: the audio path. Two capture loops record both channels all the time; a held MIDI
// note (note repeat) or the repeat switch of the control table (switch repeat) makes them replay
// a slice in place of the input. During a switch repeat the slice position, direction and filter
// cutoff follow the engine's inputs at every render, and both channels run through a low-pass or
// high-pass state-variable filter.
//
// Threads: the inputs may be set from any thread (they are relaxed atomics, read at the step that
// needs them, so a change is heard at the next render); prepare comes from the thread that
// activates the owner, while no render runs; everything else comes from the audio thread, one
// call at a time. Only construction and prepare allocate; nothing locks or blocks.
//
// Memory: construction maps the rings for 44100 Hz as zero pages (an instance a host only scans
// stays light); prepare sizes them for the running rate and makes every page resident, so the
// renders that follow take no page fault.
#pragma once

#include "engine/CaptureLoop.h"
#include "engine/DenormalGuard.h"
#include "engine/EngineInputs.h"
#include "engine/SvfFilter.h"

#include <cstdint>

class RepeatEngine {
public:
    // Takes both loops' buffers (rings of kCaptureLength samples) from the system in one block.
    RepeatEngine();
    // The same with rings of another length: tests use it for short rings and refused buffers.
    explicit RepeatEngine(int32_t captureLength);
    ~RepeatEngine() = default;
    RepeatEngine(const RepeatEngine&) = delete;
    RepeatEngine& operator=(const RepeatEngine&) = delete;

    // The values the engine reads while it renders; its owner feeds them.
    EngineInputs& inputs() { return inputs_; }
    const EngineInputs& inputs() const { return inputs_; }
    // The largest count render accepts.
    void setBuffers(int32_t blockSize);

    // A note counts as held whether or not it selects a slice; only notes that map to a position
    // in 0..1 move the position, and the one that makes the held count 1 starts a repeat.
    //   pitched mode: position = note / 100     beat modes: position = (note - 48) / 6
    void noteOn(int32_t note);
    // The last held note ends the repeat; more note-offs than note-ons are ignored.
    void noteOff();
    // Stops both loops and forgets held notes; a running switch repeat stays switched on.
    void reset();

    // Readies the rings for `sampleRate` (CaptureLoop::captureLength): takes new ones when their
    // length differs (or there are none), which forgets what was recorded and stops every repeat,
    // then makes every page of them resident. False when the memory is not available: the
    // engine then holds no rings and refuses every render (the owner's output stays dry) until
    // a later prepare succeeds. Not on the audio thread.
    bool prepare(int32_t sampleRate);
    // Forgets all audio: the rings hold zeros, both loops and filters start from silence, held
    // notes are forgotten and a switch repeat that is still on starts afresh at the next render.
    // For the audio thread: allocates nothing, costs one pass over the rings.
    void clearHistory();

    // Processes `count` samples of both inputs into the outputs; an output may be its own input
    // (in place), no other overlap is allowed. Refused, the outputs being the inputs (dry), when
    // count is above the block size or the capture buffers could not be allocated; a count
    // below 1 does nothing.
    void render(int32_t count, const float* inputLeft, const float* inputRight, float* left,
                float* right);
    void render(int32_t count, float* left, float* right) {
        render(count, left, right, left, right);
    }
    // The same within a caller's float mode: a render that may compute samples (a repeat plays
    // or is switched on: fades and filters) engages it first, and a caller that renders one block
    // in slices keeps it for the whole block. A render that only records and copies leaves the
    // processor's mode alone, as reading and writing it costs more than such a render.
    void render(int32_t count, const float* inputLeft, const float* inputRight, float* left,
                float* right, DenormalGuard& floatMode);

    int32_t heldNotes() const { return heldNotes_; }
    bool controlRepeatActive() const { return controlRepeatActive_; }
    int32_t blockSize() const { return blockSize_; }
    // False when the capture buffers could not be allocated: every render is then refused.
    bool hasBuffers() const { return leftLoop_.hasBuffers() && rightLoop_.hasBuffers(); }
    // Ring length of each loop, samples (0 without buffers).
    int32_t captureLength() const { return leftLoop_.capacity(); }
    const CaptureLoop& leftLoop() const { return leftLoop_; }
    const CaptureLoop& rightLoop() const { return rightLoop_; }
    const SvfFilter& leftFilter() const { return leftFilter_; }
    const SvfFilter& rightFilter() const { return rightFilter_; }

private:
    float input(EngineInput which) const { return inputs_.get(which); }
    bool mayComputeSamples() const;
    bool takeBuffers(int32_t captureLength);
    void forgetRepeats();
    void updateSwitchRepeat(int32_t sampleRate);
    void setPosition(float position);
    void startLoops();
    void stopLoops();

    EngineInputs inputs_;
    int32_t heldNotes_ = 0;
    bool controlRepeatActive_ = false;
    int32_t blockSize_ = 0;            // 0 until setBuffers: every render before it is refused
    ZeroedFloatBuffer captureBuffers_; // both loops' rings and slices; outlives the loops
    CaptureLoop leftLoop_;
    CaptureLoop rightLoop_;
    SvfFilter leftFilter_;
    SvfFilter rightFilter_;
};

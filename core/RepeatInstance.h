// SPDX-License-Identifier: MIT
// RepeatInstance: one Kestra instance, apart from any plug-in format and any toolkit. It owns
// the engine, the control table, the program bank, the event queue with its block cutting and
// the skin catalogue, and speaks plain C++. The plug-in layer (plugin/) builds the editor on its
// control table and skins, and the formats reach it through that layer.
//
// Threads: construction, destruction, programs and state come from the host's main or
// user-interface thread, one call at a time; setParameter and parameter from any thread; queueMidi,
// queueParameter and process from the audio thread, one call at a time. No call takes a lock,
// and nothing on the audio path (queueing, process, setParameter) allocates.
#pragma once

#include "core/ControlTable.h"
#include "core/MidiEventQueue.h"
#include "core/ProgramBank.h"
#include "core/SkinCatalogue.h"
#include "engine/RepeatEngine.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

// What a parameter is, for hosts that show their own controls.
enum class ParameterKind {
    Continuous, // any value 0..1
    Switch,     // off at 0, on at 1
    Menu,       // one of the entries of a list: entry k is the value k / 128
};

class RepeatInstance {
public:
    // Fills the bank with the fresh and the factory programs (core/FactoryPrograms.h), reads the
    // skin list and the control layout, then selects program 0. Check isUsable().
    RepeatInstance();
    ~RepeatInstance();
    RepeatInstance(const RepeatInstance&) = delete;
    RepeatInstance& operator=(const RepeatInstance&) = delete;

    // False when the program bank could not be allocated; such an instance must not be served.
    bool isUsable() const { return programs_.isUsable(); }

    // Parameters 0..kNumParams - 1. An index outside that range is ignored (setters) or answers
    // 0, an empty text or false.
    // How many parameters there are (10).
    static constexpr int32_t parameterCount() { return kNumParams; }
    static constexpr bool isParameter(int32_t index) { return index >= 0 && index < kNumParams; }
    // Stores the value in the current program and the control table, feeds the engine and marks
    // the parameter for the editor, which shows it at its next idle. Any thread.
    void setParameter(int32_t index, float value);
    // The value last set, at once. Any thread.
    float parameter(int32_t index) const;
    // The layout's name of the parameter, cut to size - 1 characters.
    void parameterName(int32_t index, char* text, std::size_t size) const;
    // The unit text ("Value"), cut to size - 1 characters.
    void parameterLabel(int32_t index, char* text, std::size_t size) const;
    // What the parameter is: a menu when the layout makes it one, a switch for the repeat and
    // reverse switches, else continuous.
    ParameterKind parameterKind(int32_t index) const;
    // For a menu parameter: how many entries it has (0 for any other parameter), the name of
    // entry k (false for an entry it does not have) and the parameter value that selects it.
    int32_t menuEntryCount(int32_t index) const;
    bool menuEntryName(int32_t index, int32_t entry, char* text, std::size_t size) const;
    static float menuEntryValue(int32_t entry) { return static_cast<float>(entry) / kMenuScale; }

    // Programs 0..kNumPrograms - 1. Selecting one applies its values to every parameter and
    // resets the engine at the start of the next block.
    // How many programs there are (128).
    static constexpr int32_t programCount() { return kNumPrograms; }
    // Selects a program; an index outside the bank is ignored.
    void setProgram(int32_t program);
    // The current program.
    int32_t program() const { return currentProgram_.load(std::memory_order_relaxed); }
    // The name of a program, cut to size - 1 characters; false (and an empty text) for an index
    // outside the bank.
    bool programName(int32_t program, char* text, std::size_t size) const;
    // Names the current program (at most 23 characters are kept).
    void setProgramName(const char* text);
    // Copies the current program over another; false for an index outside the bank.
    bool copyProgram(int32_t destination);

    // State: the bank (kBankChunkSize bytes, every program) and the current program
    // (kProgramChunkSize bytes), as the live bytes of the bank (their unused bytes are written
    // here the first time: see ProgramBank). The views stay valid until the next load or program
    // change.
    std::span<const std::byte> bankBytes();
    std::span<const std::byte> programBytes();
    // Replaces the bank, or the current program, with bytes saved before, then reapplies the
    // current program. Any other size is refused (false) and changes nothing. data may point
    // into the instance's own bytes.
    bool loadBank(const void* data, std::size_t size);
    // Copies the bank's kBankChunkSize bytes to destination, each parameter value read as one
    // float, so a copy taken on the main thread while the audio thread applies parameter changes
    // is free of data races.
    void copyBank(void* destination) const;
    bool loadProgram(const void* data, std::size_t size);

    // Audio. The sample rate is truncated to whole Hz; a rate that no 32-bit integer holds
    // leaves the previous one in force. A block size of 0 is ignored; the engine refuses slices
    // longer than the block size, and every slice before a block size is set (the output is
    // then the dry input): set it (the host's largest block, or 256 or more) before process.
    void setSampleRate(double rate);
    // The sample rate in force, whole Hz (44100 until one is set).
    int32_t sampleRate() const { return engine_.inputs().sampleRate(); }
    void setBlockSize(int32_t frames);
    // The largest slice the engine renders (0 until a block size is set).
    int32_t blockSize() const { return engine_.blockSize(); }
    // The tempo in force, beats per minute (120 until the host gives one).
    float tempo() const { return engine_.inputs().tempo(); }
    // What a format calls when its host activates the instance (VST 2 resume, CLAP activate,
    // VST 3 setActive), on a thread that may allocate and while no process runs: sets the sample
    // rate and the block size as setSampleRate and setBlockSize do, sizes the capture rings for
    // the rate (four seconds, so a slice holds up to two) and makes their pages resident, so
    // that no process call takes a page fault. Without memory for the rings the instance plays
    // dry (said through the trace hook) and the answer is false; a later activation tries again.
    // Until the first activation the instance keeps rings for 44100 Hz as untouched zero pages.
    bool activate(double sampleRate, int32_t maxBlockFrames);
    // Forgets the audio heard so far: capture rings and filter states back to silence, repeats
    // stopped, held notes forgotten (a repeat switch still on starts afresh). Audio thread, like
    // process; allocates nothing.
    void clearBuffers() { engine_.clearHistory(); }

    // Events of the next block, each at its sample offset in that block (an offset beyond the
    // block waits for a later one; a negative offset is due at once). queueMidi takes note-on,
    // note-off and the controllers 123 and 126 (any channel) and ignores other messages;
    // queueParameter changes a parameter at its sample, the block being cut there. The answer
    // is false when the event was not queued (a parameter index outside the parameters, or a
    // full queue: it holds kEventQueueSize events); nothing has changed then, and a caller that
    // must not lose the event renders up to its sample (process) and queues it again. Events
    // due at the first sample are dispatched even by a process call of no frames.
    bool queueMidi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2);
    bool queueParameter(int32_t offset, int32_t index, float value);
    // Renders one block: the outputs get the inputs, processed in place, with every queued event
    // at its sample. tempo is the host's in beats per minute; one that is not positive and
    // finite, or within 0.001 of the current one, keeps the current tempo. Null buffers render
    // nothing.
    void process(const float* const* inputs, float* const* outputs, int32_t frames, double tempo);

    // What the editor works on: the control table (its widgets show and edit the slots) and the
    // skins it draws with.
    ControlTable& controlTable() { return controls_; }
    const SkinCatalogue& skins() const { return skins_; }

    // True while a repeat sounds: a note is held or the repeat switch is on. Audio thread.
    bool isRepeating() const { return engine_.heldNotes() > 0 || engine_.controlRepeatActive(); }

    // Observers for tests and benchmarks.
    const RepeatEngine& engine() const { return engine_; }
    const MidiEventQueue& events() const { return events_; }
    const ControlTable& controls() const { return controls_; }

private:
    struct BlockTarget;

    void applyParameter(int32_t index, float value);
    void takeTempo(double tempo);

    RepeatEngine engine_;
    SkinCatalogue skins_;
    ControlTable controls_;
    ProgramBank programs_;
    std::atomic<int32_t> currentProgram_{0};
    MidiEventQueue events_;
    std::atomic<bool> engineResetPending_{false}; // set by setProgram, applied by the audio thread
};

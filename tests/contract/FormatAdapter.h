// SPDX-License-Identifier: MIT
// The contract suite's view of one plug-in format: the same neutral operations (parameters by
// their host value, texts both ways, steps and flags, programs and state, blocks with neutral
// events, tail, missing input buses, editors) carried out through that format's host harness on
// its built module. Every contract case is written once against these operations and runs in
// every format.
//
// A format that cannot express an operation says so in lacks(), with the reason; the case then
// reports itself skipped with that reason, never passed. An adapter's operation that its format
// lacks fails the test when called anyway.
//
// Adding a format: write one adapter file beside the others that implements Format and Instance
// through the format's harness, declare its maker below, add it to kFormats in ContractTest.cpp,
// and list in its lacks() what the format cannot say. Pick the value space the format's hosts use
// (LV2 control ports hold the plain value, as CLAP does); the cases' expected numbers are already
// written in all three spaces. A format built on some platforms only is declared under its own
// definition (KESTRA_CONTRACT_LV2: Linux).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace contract {

// The ten parameters.
enum Parameter : int32_t {
    kMode = 0,
    kPad = 1,
    kSpare1 = 2,
    kPosition = 3,
    kCutoff = 4,
    kRepeat = 5,
    kReverse = 6,
    kFilter = 7,
    kSpare2 = 8,
    kResonance = 9,
};
constexpr int32_t kParameterCount = 10;

// What a format's hosts call a parameter's value.
enum class ValueSpace {
    Internal,   // VST 2: the value the engine reads (a menu's entry k is k / 128)
    Plain,      // CLAP, LV2: 0..1, a switch 0 or 1, a menu's entry index
    Normalized, // VST 3: the plain value divided by the step count
};

// One value written in every space, so a case's expected numbers can be read by a person.
struct HostValue {
    double internal;
    double plain;
    double normalized;

    double in(ValueSpace space) const {
        return space == ValueSpace::Internal ? internal
               : space == ValueSpace::Plain  ? plain
                                             : normalized;
    }
};

struct ParameterFlags {
    bool automatable;
    bool hidden;
    bool readOnly;
    bool operator==(const ParameterFlags&) const = default;
};

// What a format may be unable to express; Format::lacks answers why.
enum class Ability {
    TextToValue,      // reading a typed text as a value
    StepsAndFlags,    // step counts, automatable / hidden / read-only flags
    SwitchBetween,    // host values between a switch's two positions
    ParameterPoints,  // parameter changes at frames inside a block
    Programs,         // selecting one of the programs
    StateWithProgram, // a state that holds the current program
    WildcardNoteOff,  // a note-off for any key or channel
    ProgramNotice,    // telling the host that a program change replaced the values
    Tail,             // answering the tail length
    MissingInput,     // blocks without an input bus or buffers
    SecondEditor,     // a second editor of one instance while the first is open
    ValueText,        // the plug-in's own text for a switch's or a continuous value
    Editor,           // an editor opened through the format's host harness
};

// One event in a block, in neutral terms. Frames count from the block's first sample.
struct Event {
    enum class Kind {
        NoteOn,     // key, channel
        NoteOff,    // key, channel
        AnyNoteOff, // key and channel -1: every held note
        Parameter,  // index and host value (in the format's value space)
        Controller, // a MIDI controller: number (123 ends the repeats) and value
        Program,    // a program change as a parameter point (VST 3's program list)
    };
    Kind kind;
    int32_t frame;
    int32_t number = 0; // key, parameter index, controller number or program
    double value = 0.0; // host value or controller value
    int32_t channel = 0;

    static Event noteOn(int32_t frame, int32_t key) { return {Kind::NoteOn, frame, key, 1.0}; }
    static Event noteOff(int32_t frame, int32_t key) { return {Kind::NoteOff, frame, key}; }
    static Event anyNoteOff(int32_t frame, int32_t key, int32_t channel) {
        return {Kind::AnyNoteOff, frame, key, 0.0, channel};
    }
    static Event parameter(int32_t frame, int32_t index, double hostValue) {
        return {Kind::Parameter, frame, index, hostValue};
    }
    static Event controller(int32_t frame, int32_t number, int32_t value) {
        return {Kind::Controller, frame, number, double(value)};
    }
    static Event program(int32_t frame, int32_t program) { return {Kind::Program, frame, program}; }
};

// How a block hands over its input.
enum class Input {
    Connected,    // a stereo input bus with buffers
    NoBus,        // no input bus at all
    NullBuffers,  // the bus is there, its buffer list is not (a switched-off bus)
    NullChannels, // the bus and its list are there, each channel's buffer is null
};

// An open editor; closed when destroyed.
class Editor {
public:
    virtual ~Editor() = default;
    // One pass of the host's user-interface clock (idle or timer).
    virtual void idle() = 0;
};

class Instance {
public:
    static constexpr uint32_t kInfiniteTail = UINT32_MAX;

    virtual ~Instance() = default;

    // Parameters, by host value in the format's value space; set as a host does outside a block.
    virtual double value(int32_t index) = 0;
    virtual void setValue(int32_t index, double hostValue) = 0;
    // The text a host shows for a host value.
    virtual std::string text(int32_t index, double hostValue) = 0;
    // The host value a typed text gives, or nothing when refused.
    virtual std::optional<double> read(int32_t index, const std::string& text) = 0;
    virtual int32_t stepCount(int32_t index) = 0;
    virtual ParameterFlags flags(int32_t index) = 0;

    // Programs and state. A VST 2 state is the bank chunk; load answers whether it was taken.
    virtual void selectProgram(int32_t program) = 0;
    virtual int32_t program() = 0;
    virtual std::vector<uint8_t> state() = 0;
    virtual bool load(std::span<const uint8_t> state) = 0;

    // Audio: prepared at 44100 Hz, a tempo of 120 in every block. inputs may be null (Input
    // other than Connected); outputs are written.
    virtual void start(int32_t maxFrames) = 0;
    virtual void process(const float* const* inputs, float* const* outputs, int32_t frames,
                         std::span<const Event> events, Input input = Input::Connected) = 0;
    virtual uint32_t tail() = 0;
    // How often the host was told so far that the tail changed.
    virtual int tailNotices() = 0;
    // How often the host heard so far that the values changed as a whole (a program change),
    // and how often such a notice came from inside one of the host's own calls into the plug-in.
    virtual int valueNotices() = 0;
    virtual int noticesInsideHostCalls() = 0;

    virtual std::unique_ptr<Editor> openEditor() = 0;
    // Another editor of the same instance while one is open; null when the plug-in refuses it.
    virtual std::unique_ptr<Editor> openSecondEditor() = 0;
};

class Format {
public:
    virtual ~Format() = default;
    virtual const char* name() const = 0;
    virtual ValueSpace valueSpace() const = 0;
    // The room a host gives a parameter's text (VST 2: 8 bytes with the terminator).
    virtual std::size_t textCapacity() const = 0;
    // Empty when the format can express it; otherwise why not.
    virtual std::string lacks(Ability ability) const = 0;
    virtual std::unique_ptr<Instance> create() = 0;
};

std::unique_ptr<Format> vst2Format();
std::unique_ptr<Format> clapFormat();
std::unique_ptr<Format> vst3Format();
#ifdef KESTRA_CONTRACT_LV2
std::unique_ptr<Format> lv2Format();
#endif

} // namespace contract

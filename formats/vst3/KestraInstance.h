// The Kestra instance as the VST 3 layer sees it: parameters with what kind they are, programs,
// the bank bytes, queued MIDI and parameter changes at their samples, processing and the
// editor. It drives the VST 2 instance (RepeatEffect) through its operations and answers that
// instance's host calls (tempo, block size, automation) from the VST 3 side.
//
// Threads: the processing calls (queue*, process) come from the audio thread, the editor calls
// from the user-interface thread, the rest from the host's main thread. Nothing on the audio
// path allocates, locks or blocks.
#pragma once

#include "platform/vst2/VstAbi.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class RepeatEffect;

// How a host should present a parameter.
enum class ParameterKind { continuous, onOff, menu };

// The host side of edits made in the editor.
class EditorHost {
public:
    virtual void beginEdit(int32_t index) = 0;
    virtual void performEdit(int32_t index, float value) = 0;
    virtual void endEdit(int32_t index) = 0;

protected:
    ~EditorHost() = default;
};

class KestraInstance {
public:
    static constexpr int32_t kParameterCount = 10;
    static constexpr int32_t kProgramCount = 128;
    static constexpr int32_t kMaxQueuedMidi = 128;
    static constexpr int32_t kMaxQueuedParameters = 1024;

    // Null when the instance cannot be built.
    static std::unique_ptr<KestraInstance> create(EditorHost& editorHost);
    ~KestraInstance();

    KestraInstance(const KestraInstance&) = delete;
    KestraInstance& operator=(const KestraInstance&) = delete;

    // Parameters: index 0..9, values 0..1 as VST 2 has them; other indices are ignored (0.0,
    // empty text).
    void setParameter(int32_t index, float value);
    float parameter(int32_t index) const;
    void parameterName(int32_t index, char* text, std::size_t size) const;
    void parameterLabel(int32_t index, char* text, std::size_t size) const;
    // The text VST 2 shows for a value of the parameter (the current one or any other).
    void parameterDisplay(int32_t index, float value, char* text, std::size_t size) const;
    ParameterKind parameterKind(int32_t index) const;
    // Menus: the entry count, entry k's name, and the parameter value that selects entry k.
    int32_t menuEntryCount(int32_t index) const;
    void menuEntryName(int32_t index, int32_t entry, char* text, std::size_t size) const;
    static float menuEntryValue(int32_t entry);

    // Programs.
    void setProgram(int32_t program);
    int32_t program() const;
    void programName(int32_t program, char* text, std::size_t size) const;

    // The bank: the exact VST 2 bank chunk bytes. loadBank refuses any other size and then
    // changes nothing.
    std::span<const uint8_t> bankBytes();
    bool loadBank(const uint8_t* data, std::size_t size);

    // Audio. Events are queued before the block they belong to; offsets are samples into it.
    void setSampleRate(double rate);
    void setBlockSize(int32_t frames);
    bool queueMidi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2);
    bool queueParameter(int32_t offset, int32_t index, float value);
    // Renders frames samples, cut at the queued parameter changes; a tempo that is not positive
    // and finite keeps the previous one. The queues are empty afterwards.
    void process(float* const inputs[2], float* const outputs[2], int32_t frames, double tempo);

    // Editor: 400 x 275 inside parent (an HWND or an X11 window id).
    bool openEditor(void* parent);
    void idleEditor();
    void closeEditor();
    static constexpr int32_t kEditorWidth = 400;
    static constexpr int32_t kEditorHeight = 275;

private:
    struct QueuedParameter {
        int32_t offset;
        int32_t index;
        float value;
    };

    explicit KestraInstance(EditorHost& editorHost);
    static intptr_t VSTCALLBACK answerHost(AEffect* effect, int32_t opcode, int32_t index,
                                           intptr_t value, void* ptr, float opt);
    intptr_t answer(int32_t opcode, int32_t index, float opt);
    void renderSegment(float* const inputs[2], float* const outputs[2], int32_t from, int32_t to,
                       bool last);

    EditorHost& editorHost;
    RepeatEffect* effect = nullptr; // owned: deleted in the destructor
    VstTimeInfo timeInfo{};
    std::atomic<int32_t> blockSize{1024};
    std::atomic<double> sampleRate{44100.0};

    VstMidiEvent midi[kMaxQueuedMidi]{};
    VstMidiEvent segmentMidi[kMaxQueuedMidi]{};
    int32_t midiCount = 0;
    QueuedParameter parameters[kMaxQueuedParameters]{};
    int32_t parameterCount = 0;
    // A VstEvents list with room for every queued event.
    struct {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[kMaxQueuedMidi];
    } eventList{};
};

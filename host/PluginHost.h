// SPDX-License-Identifier: MIT
// The host side of the VST 2 interface: loads a plug-in binary by path, calls its entry point
// with a callback this class answers, and wraps the effect's dispatcher and process entries.
// kestra-render and every end-to-end test drive the plug-in through it, exactly as a host does.
#pragma once

#include "platform/vst2/VstAbi.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class ClapModule;

// A loaded module and its entry point; unloads the module when destroyed. A CLAP module (one
// that exports clap_entry and no VST 2 entry) is served through ClapEffect, its VST 2 face.
class PluginLibrary {
public:
    using EntryProc = AEffect*(VSTCALLBACK*)(audioMasterCallback);

    // Loads the module; on failure answers null and says why in *error.
    static std::unique_ptr<PluginLibrary> load(const std::string& path, std::string* error);
    ~PluginLibrary();

    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The VST 2 entry point; null for a CLAP module.
    EntryProc entry() const { return entryPoint; }
    // The exported name the entry was found under: "VSTPluginMain", "main" or "clap_entry".
    const std::string& entryName() const { return foundName; }
    // A new instance for this host callback, through the entry point or the CLAP factory.
    AEffect* create(audioMasterCallback callback) const;

private:
    PluginLibrary(void* handle, EntryProc entryPoint, std::string foundName);
    explicit PluginLibrary(std::unique_ptr<ClapModule> clapModule);

    void* handle;
    EntryProc entryPoint;
    std::string foundName;
    std::unique_ptr<ClapModule> clapModule;
};

// One automation report from the plug-in (audioMasterAutomate).
struct AutomationCall {
    int32_t index;
    float value;
};

// One call of an editing gesture, in the order the plug-in made it: audioMasterBeginEdit,
// audioMasterAutomate (with its value) or audioMasterEndEdit, and the parameter's index.
struct EditCall {
    int32_t opcode;
    int32_t index;
    float value;
    bool operator==(const EditCall&) const = default;
};

// A host with one plug-in instance. The callback counts every call per opcode and answers
// version, time, block size and sample rate queries from the fields below.
class PluginHost {
public:
    explicit PluginHost(const PluginLibrary& library);
    ~PluginHost();

    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Calls the entry point; answers the effect or null when the plug-in refused.
    AEffect* open();
    // effClose; the instance is gone afterwards. Answers the dispatcher's answer, 0 without one.
    intptr_t close();
    AEffect* effect() const { return instance; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    void processReplacing(float** inputs, float** outputs, int32_t frames);
    void process(float** inputs, float** outputs, int32_t frames);
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);

    // A MIDI event with its first three message bytes at a sample offset.
    static VstMidiEvent midiEvent(int32_t deltaFrames, uint8_t status, uint8_t data1,
                                  uint8_t data2);

    // Convenience for texts: calls the opcode with a zeroed buffer of the given size.
    std::string text(int32_t opcode, int32_t index = 0, std::size_t capacity = 256);

    // effProcessEvents with these MIDI events (their deltaFrames are offsets into the next
    // block); answers the dispatcher's answer. The list's storage is kept between calls.
    intptr_t sendEvents(std::span<const VstMidiEvent> events);
    // effGetChunk: a copy of the bank chunk, or of the current program's chunk; empty when the
    // plug-in gives none.
    std::vector<uint8_t> getChunk(bool program);
    // effSetChunk; answers whether the plug-in took it.
    bool setChunk(std::span<const uint8_t> data, bool program);

    // What the host answers.
    intptr_t versionAnswer = 2400;
    intptr_t blockSizeAnswer = 512;
    intptr_t sampleRateAnswer = 44100;
    bool answerTime = true;
    VstTimeInfo timeInfo{};
    // Called on the plug-in's thread at each audioMasterAutomate, after it is recorded: a test
    // may hold the plug-in there until the other threads have done what it waits for.
    std::function<void(const AutomationCall&)> onAutomate;

    void setTempo(double bpm);
    int callCount(int32_t opcode) const;
    std::vector<AutomationCall> automationCalls() const;
    // Every begin-edit, automate and end-edit call, in order (begin and end with value 0).
    std::vector<EditCall> editCalls() const;
    void clearCalls();

    static intptr_t VSTCALLBACK callback(AEffect* effect, int32_t opcode, int32_t index,
                                         intptr_t value, void* ptr, float opt);

private:
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, float opt);

    const PluginLibrary& library;
    AEffect* instance = nullptr;
    static constexpr int kCountedOpcodes = 64;
    std::array<std::atomic<int>, kCountedOpcodes> counts{};
    mutable std::mutex automationMutex;
    std::vector<AutomationCall> automation;
    std::vector<EditCall> edits;
    std::vector<VstMidiEvent> eventCopies;
    std::vector<std::byte> eventList;
};

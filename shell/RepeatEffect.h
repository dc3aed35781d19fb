// RepeatEffect: the plug-in instance a host talks to. It owns the engine, the skin catalogue,
// the control table, the program bank, the MIDI event queue and the editor.
//
// Threads: construction, destruction and most dispatcher calls come from the host's main
// thread; the editor's work and program changes may come from its user-interface thread;
// processEvents and the process calls from its audio thread, one at a time. No call takes a
// lock, and nothing on the audio path allocates.
#pragma once

#include "KestraVersion.h"
#include "editor/RepeatEditor.h"
#include "editor/SkinCatalogue.h"
#include "engine/RepeatEngine.h"
#include "platform/vst2/AudioEffectX.h"
#include "shell/ControlTable.h"
#include "shell/MidiEventQueue.h"
#include "shell/ProgramBank.h"

#include <atomic>
#include <memory>

constexpr int32_t kUniqueId = vst2::fourCharCode("KSTA");
// The version hosts show: major * 1000 + minor * 100 + patch, so 1.0.0 is 1000.
static_assert(kVersionMinor < 10 && kVersionPatch < 100, "the version must fit its digits");
constexpr int32_t kVendorVersion = kVersionMajor * 1000 + kVersionMinor * 100 + kVersionPatch;

class RepeatEffect : public AudioEffectX {
public:
    explicit RepeatEffect(audioMasterCallback audioMaster);
    ~RepeatEffect() override;

    // False when the program bank could not be allocated; such an instance serves nothing and
    // the entry point refuses it.
    bool hasProgramBank() const { return programs != nullptr; }

    // Parameters, programs and chunks.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool copyProgram(int32_t destination) override;
    int32_t getChunk(void** data, bool isProgram) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isProgram) override;

    // Audio and MIDI.
    int32_t processEvents(VstEvents* events) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void process(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    void resume() override;

    // Identity.
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return kVendorVersion; }
    int32_t canDo(char* text) override;

    // Observers for tests. The editor reaches the control table (attachControl,
    // detachControls, normalizedFromMapped) and the skin catalogue directly.
    const RepeatEngine& repeatEngine() const { return engine; }
    const MidiEventQueue& midiEvents() const { return events; }

private:
    ProgramRecord& currentProgram() { return programs[curProgram]; }
    void takeHostTempo();

    RepeatEngine engine;
    SkinCatalogue skins;
    ControlTable controls;
    std::unique_ptr<ProgramRecord[]> programs;
    MidiEventQueue events;
    RepeatEditor* repeatEditor = nullptr;        // owned and deleted by the effect base
    std::atomic<bool> engineResetPending{false}; // set by setProgram, applied by the audio thread
};

// SPDX-License-Identifier: MIT
// RepeatEffect: the VST 2 face of one plug-in instance. It translates the host's dispatcher,
// parameter, event and process calls into the plug-in layer's; its editor (VstEditorBridge) does
// the same for the editor opcodes and turns the editor's gestures into the host's automation.
// The bank and program chunks are the core's records as they stand, the VST 2 layout.
//
// Threads: as the instance's (see plugin/PluginInstance.h); the effect adds no state of its own
// beyond what the effect base keeps.
#pragma once

#include "platform/vst2/AudioEffectX.h"
#include "plugin/Descriptor.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginInstance.h"

#include <memory>

class RepeatEffect : public AudioEffectX {
public:
    explicit RepeatEffect(audioMasterCallback audioMaster);
    ~RepeatEffect() override;

    // False when the instance could not be made whole; such an effect serves nothing and the
    // entry point refuses it.
    bool isUsable() const { return instance && instance->isUsable(); }

    // Parameters, programs and chunks.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    bool getParameterProperties(int32_t index, VstParameterProperties* properties) override;
    void setProgram(int32_t program) override;
    int32_t getProgram() override;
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
    int32_t getVendorVersion() override { return kPluginDescriptor.vst2VendorVersion; }
    int32_t canDo(char* text) override;

    // The instance behind the effect, for tests.
    const RepeatInstance& repeatInstance() const { return instance->core(); }

private:
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<PluginEditor> editor; // after the instance, whose core it shows
};

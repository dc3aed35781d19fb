// SPDX-License-Identifier: MIT
// A CLAP plug-in behind a VST 2 face, so that the VST 2 side of the host (PluginHost, the
// renderer's session and render loop) drives a .clap module unchanged. One instance of the
// factory's first plug-in; its AEffect record answers the dispatcher opcodes a renderer uses:
//
// - sample rate and block size are kept; effMainsChanged activates and starts processing (and
//   stops and deactivates);
// - setParameter between blocks becomes a parameter event at the next block's first sample
//   (outside processing, a flush), MIDI events from effProcessEvents CLAP MIDI events at their
//   offsets; each block's transport carries the tempo of the host's time query;
// - the bank chunk is the CLAP state; no program chunk, no editor.
//
// Parameter values on the VST 2 face are 0..1. For Kestra (its CLAP id) they are Kestra's own
// VST 2 values: a menu's entry k is k / 128, the switches 0 and 1; its bank chunk is the VST 2
// bank its state holds and its program the state's current program, both read and written with
// the plug-in layer's state codec (plugin/StateCodec.h); its identity is the plug-in layer's
// descriptor. For any other plug-in a value maps linearly onto the parameter's range, the chunk
// is the whole state and there is one program.
#pragma once

#include "host/ClapHost.h"
#include "platform/vst2/VstAbi.h"

#include <memory>
#include <vector>

class ClapEffect {
public:
    // The VST 2 face of a new instance, or null when the module makes none. effClose deletes it.
    static AEffect* open(const ClapModule& module, audioMasterCallback hostCallback);

private:
    ClapEffect(audioMasterCallback hostCallback, std::unique_ptr<ClapInstance> instance,
               bool isKestra);
    static ClapEffect* of(AEffect* effect);

    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void process(float** inputs, float** outputs, int32_t frames);
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);

    double clapValue(int32_t index, float value) const;
    float faceValue(int32_t index, double value) const;
    bool start();
    void stop();
    // Kestra's bank and current program, read from its state.
    bool kestraBank(std::vector<uint8_t>* bank, int32_t* program);
    int32_t kestraProgram();
    void setKestraProgram(int32_t program);
    intptr_t getChunk(void** data);
    bool setChunk(const void* data, intptr_t size);

    audioMasterCallback hostCallback;
    ClapHost clapHost;
    std::unique_ptr<ClapInstance> instance;
    bool kestra;
    std::vector<clap::ParamInfo> parameters;
    AEffect effect{};
    ClapEventList pending;
    std::vector<uint8_t> chunk;
    double sampleRate = 44100.0;
    int32_t blockSize = 512;
};

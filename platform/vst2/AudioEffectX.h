// SPDX-License-Identifier: MIT
// The extended effect base: the VST 2.x identity, pin, event and host-time operations.
#pragma once

#include "platform/vst2/AudioEffect.h"

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);

    virtual int32_t processEvents(VstEvents*) { return 0; }
    virtual bool getProgramNameIndexed(int32_t, int32_t, char*) { return false; }
    virtual bool copyProgram(int32_t) { return false; }
    virtual bool canParameterBeAutomated(int32_t index) { return index >= 0 && index < numParams; }
    virtual bool getInputProperties(int32_t, VstPinProperties*) { return false; }
    virtual bool getOutputProperties(int32_t, VstPinProperties*) { return false; }
    // Fills what a host may show for a parameter; false leaves the record alone.
    virtual bool getParameterProperties(int32_t, VstParameterProperties*) { return false; }
    virtual int32_t getPlugCategory() { return kPlugCategUnknown; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t canDo(char*) { return 0; }
    virtual int32_t getGetTailSize() { return 0; }
    virtual int32_t getVstVersion() { return 2300; }

    // Host queries.
    bool wantEvents(int32_t filter = 1);
    VstTimeInfo* getTimeInfo(int32_t filter);
    // The host's block size when it answers one above 0, else the last known block size.
    int32_t updateBlockSize();
    bool masterIdle();
    // The user starts and ends a gesture on a parameter (automation recording groups the
    // values in between); the answer is the host's.
    bool beginEdit(int32_t index);
    bool endEdit(int32_t index);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                        float opt) override;
};

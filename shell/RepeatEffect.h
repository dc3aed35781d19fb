// RepeatEffect: the plug-in instance a host talks to.
//
// Threads: construction, destruction and most dispatcher calls come from the host's main thread;
// the editor's work from its user-interface thread; processEvents and the process calls from its
// audio thread, one at a time. No call takes a lock.
#pragma once

#include "platform/vst2/AudioEffectX.h"
#include "shell/ControlTable.h"

constexpr int32_t kNumPrograms = 128;
constexpr int32_t kNumParams = 10;
constexpr int32_t kUniqueId = vst2::fourCharCode("KSTA");
constexpr int32_t kVendorVersion = 1000;

class RepeatEffect : public AudioEffectX {
public:
    explicit RepeatEffect(audioMasterCallback audioMaster);
    ~RepeatEffect() override;

    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    void resume() override;

    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return kVendorVersion; }
    int32_t canDo(char* text) override;

private:
    ControlTable controls;
};

// SPDX-License-Identifier: MIT
// A small VST 2 effect that is not Kestra, for the renderer's tests of other plug-ins: one
// parameter, gain = 2 x value (1 at the default 0.5), no programs of its own, no chunks.
#include "platform/vst2/VstAbi.h"

#include <cstdio>
#include <new>

namespace {

struct GainEffect {
    AEffect effect{};
    float value = 0.5f;
};

GainEffect* instanceOf(AEffect* effect) {
    return static_cast<GainEffect*>(effect->object);
}

intptr_t VSTCALLBACK dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void* ptr,
                              float) {
    GainEffect* gain = instanceOf(effect);
    switch (opcode) {
    case effClose:
        delete gain;
        return 1;
    case effGetEffectName:
    case effGetProductString:
        if (ptr)
            std::snprintf(static_cast<char*>(ptr), kVstMaxEffectNameLen, "Test gain");
        return 1;
    case effGetVendorString:
        if (ptr)
            std::snprintf(static_cast<char*>(ptr), kVstMaxVendorStrLen, "Kestra tests");
        return 1;
    case effGetParamName:
        if (ptr && index == 0)
            std::snprintf(static_cast<char*>(ptr), kVstMaxParamStrLen, "Gain");
        return 0;
    default:
        return 0;
    }
}

void VSTCALLBACK processReplacing(AEffect* effect, float** inputs, float** outputs,
                                  int32_t frames) {
    const float gain = 2.0f * instanceOf(effect)->value;
    for (int channel = 0; channel < 2; ++channel)
        for (int32_t i = 0; i < frames; ++i)
            outputs[channel][i] = inputs[channel][i] * gain;
}

void VSTCALLBACK setParameter(AEffect* effect, int32_t index, float value) {
    if (index == 0)
        instanceOf(effect)->value = value;
}

float VSTCALLBACK getParameter(AEffect* effect, int32_t index) {
    return index == 0 ? instanceOf(effect)->value : 0.0f;
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback) {
    auto* gain = new (std::nothrow) GainEffect;
    if (!gain)
        return nullptr;
    AEffect& effect = gain->effect;
    effect.magic = vst2::kEffectMagic;
    effect.dispatcher = &dispatch;
    effect.process = &processReplacing;
    effect.processReplacing = &processReplacing;
    effect.setParameter = &setParameter;
    effect.getParameter = &getParameter;
    effect.numPrograms = 1;
    effect.numParams = 1;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = effFlagsCanReplacing;
    effect.ioRatio = 1.0f;
    effect.object = gain;
    effect.uniqueID = vst2::fourCharCode("TGai");
    effect.version = 1;
    return &effect;
}

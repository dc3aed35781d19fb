#include "shell/RepeatEffect.h"

#include "engine/HostValues.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void copyText(char* destination, const char* text, std::size_t capacity) {
    std::snprintf(destination, capacity, "%s", text);
}

} // namespace

RepeatEffect::RepeatEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
    if (audioMaster) {
        setNumInputs(2);
        setNumOutputs(2);
        canProcessReplacing(true);
        programsAreChunks(true);
        hasVu(false);
        hasClip(false);
        setUniqueID(kUniqueId);
    }
    suspend();
}

RepeatEffect::~RepeatEffect() = default;

void RepeatEffect::setSampleRate(float rate) {
    AudioEffectX::setSampleRate(rate);
    // Truncated toward zero; a rate that no 32-bit integer holds leaves the last one in force.
    if (std::isfinite(rate) && rate > -2147483648.0f && rate < 2147483648.0f)
        gSampleRate.store(static_cast<int32_t>(rate), std::memory_order_relaxed);
}

void RepeatEffect::setBlockSize(int32_t size) {
    if (size == 0)
        return;
    AudioEffectX::setBlockSize(size);
}

void RepeatEffect::resume() {
    wantEvents(1);
}

bool RepeatEffect::getOutputProperties(int32_t index, VstPinProperties* properties) {
    if (index < 0 || index >= 2)
        return false;
    std::snprintf(properties->label, sizeof properties->label, "Vstx %1d", index + 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool RepeatEffect::getEffectName(char* name) {
    copyText(name, "Kestra", kVstMaxEffectNameLen);
    return true;
}

bool RepeatEffect::getVendorString(char* text) {
    copyText(text, "QNFS", kVstMaxVendorStrLen);
    return true;
}

bool RepeatEffect::getProductString(char* text) {
    copyText(text, "Kestra", kVstMaxProductStrLen);
    return true;
}

int32_t RepeatEffect::canDo(char* text) {
    return std::strcmp(text, "receiveVstEvents") == 0 ||
                   std::strcmp(text, "receiveVstMidiEvent") == 0
               ? 1
               : -1;
}

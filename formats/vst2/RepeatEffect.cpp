// SPDX-License-Identifier: MIT
#include "formats/vst2/RepeatEffect.h"

#include "formats/vst2/VstEditorBridge.h"
#include "formats/vst2/VstEventList.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

void copyText(char* destination, const char* text, std::size_t capacity) {
    std::snprintf(destination, capacity, "%s", text);
}

} // namespace

RepeatEffect::RepeatEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams),
      instance(new (std::nothrow) RepeatInstance) {
    if (!isUsable())
        return;
    if (audioMaster) {
        setNumInputs(2);
        setNumOutputs(2);
        canProcessReplacing(true);
        programsAreChunks(true);
        hasVu(false);
        hasClip(false);
        setUniqueID(kUniqueId);
    }
    // The effect base owns the bridge from here on: registering it sets effFlagsHasEditor, and
    // the base deletes it. An instance without an editor gets none.
    if (instance->hasEditor()) {
        if (auto* bridge = new (std::nothrow) VstEditorBridge(this, *instance))
            instance->setEditorHost(bridge);
    }
    suspend();
}

RepeatEffect::~RepeatEffect() = default;

void RepeatEffect::setParameter(int32_t index, float value) {
    instance->setParameter(index, value);
}

float RepeatEffect::getParameter(int32_t index) {
    return instance->parameter(index);
}

void RepeatEffect::getParameterLabel(int32_t index, char* label) {
    instance->parameterLabel(index, label, kVstMaxParamStrLen);
}

void RepeatEffect::getParameterDisplay(int32_t index, char* text) {
    // The interface promises 8 bytes for the text: an entry name longer than 7 characters
    // ("Low-pass") shows cut, as any other text would.
    instance->parameterDisplay(index, text, kVstMaxParamStrLen);
}

bool RepeatEffect::getParameterProperties(int32_t index, VstParameterProperties* properties) {
    // Hosts draw a switch as a toggle and automate it with 0 and 1 only, the values the engine
    // acts on; every other parameter keeps the host's own view.
    if (instance->parameterKind(index) != ParameterKind::Switch)
        return false;
    *properties = VstParameterProperties{};
    properties->flags = kVstParameterIsSwitch;
    return true;
}

void RepeatEffect::getParameterName(int32_t index, char* text) {
    // Hosts give more room than the interface's 8 characters; the layout's names are longer.
    instance->parameterName(index, text, kSlotNameSize);
}

void RepeatEffect::setProgram(int32_t program) {
    instance->setProgram(program);
}

int32_t RepeatEffect::getProgram() {
    return instance->program();
}

void RepeatEffect::setProgramName(char* name) {
    instance->setProgramName(name);
}

void RepeatEffect::getProgramName(char* name) {
    instance->programName(instance->program(), name, kVstMaxProgNameLen);
}

bool RepeatEffect::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    return instance->programName(index, text, kVstMaxProgNameLen);
}

bool RepeatEffect::copyProgram(int32_t destination) {
    return instance->copyProgram(destination);
}

int32_t RepeatEffect::getChunk(void** data, bool isProgram) {
    // The host reads the live records; nothing is copied.
    const std::span<const std::byte> bytes =
        isProgram ? instance->programBytes() : instance->bankBytes();
    *data = const_cast<std::byte*>(bytes.data());
    return static_cast<int32_t>(bytes.size());
}

int32_t RepeatEffect::setChunk(void* data, int32_t byteSize, bool isProgram) {
    const auto size = static_cast<std::size_t>(byteSize);
    return (isProgram ? instance->loadProgram(data, size) : instance->loadBank(data, size)) ? 1 : 0;
}

int32_t RepeatEffect::processEvents(VstEvents* list) {
    forEachMidiEvent(*list, [this](int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
        instance->queueMidi(offset, status, data1, data2);
    });
    return 1;
}

void RepeatEffect::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    if (!inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
        return;
    // Without a valid tempo (no time info) the instance keeps the one it has.
    const VstTimeInfo* time = getTimeInfo(kVstTempoValid);
    const double tempo = time ? time->tempo : 0.0;
    instance->setBlockSize(updateBlockSize());
    instance->process(inputs, outputs, sampleFrames, tempo);
}

void RepeatEffect::process(float** inputs, float** outputs, int32_t sampleFrames) {
    processReplacing(inputs, outputs, sampleFrames);
}

void RepeatEffect::setSampleRate(float rate) {
    AudioEffectX::setSampleRate(rate);
    instance->setSampleRate(rate);
}

void RepeatEffect::setBlockSize(int32_t size) {
    if (size == 0)
        return;
    AudioEffectX::setBlockSize(size);
    instance->setBlockSize(size);
}

void RepeatEffect::resume() {
    instance->activate(sampleRate, blockSize);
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

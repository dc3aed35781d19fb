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
      instance(new (std::nothrow) PluginInstance) {
    if (!isUsable())
        return;
    if (audioMaster) {
        setNumInputs(2);
        setNumOutputs(2);
        canProcessReplacing(true);
        programsAreChunks(true);
        hasVu(false);
        hasClip(false);
        setUniqueID(kPluginDescriptor.vst2UniqueId);
    }
    // The effect base owns the bridge from here on: registering it sets effFlagsHasEditor, and
    // the base deletes it. An instance without an editor gets none.
    editor.reset(new (std::nothrow) PluginEditor(instance->core()));
    if (editor && editor->hasEditor()) {
        if (auto* bridge = new (std::nothrow) VstEditorBridge(this, *editor))
            editor->setEditSink(bridge);
    }
    suspend();
}

RepeatEffect::~RepeatEffect() = default;

void RepeatEffect::setParameter(int32_t index, float value) {
    instance->core().setParameter(index, value);
}

float RepeatEffect::getParameter(int32_t index) {
    return instance->core().parameter(index);
}

void RepeatEffect::getParameterLabel(int32_t index, char* label) {
    instance->parameters().unit(index, label, kVstMaxParamStrLen);
}

void RepeatEffect::getParameterDisplay(int32_t index, char* text) {
    // The interface promises 8 bytes for the text: a longer entry name reads shortened.
    instance->parameters().text(index, instance->core().parameter(index), text, kVstMaxParamStrLen);
}

bool RepeatEffect::getParameterProperties(int32_t index, VstParameterProperties* properties) {
    // Hosts draw a switch as a toggle and automate it with 0 and 1 only, the values the engine
    // acts on; every other parameter keeps the host's own view.
    if (instance->parameters().kind(index) != ParameterKind::Switch)
        return false;
    *properties = VstParameterProperties{};
    properties->flags = kVstParameterIsSwitch;
    return true;
}

void RepeatEffect::getParameterName(int32_t index, char* text) {
    // Hosts give more room than the interface's 8 characters; the layout's names are longer.
    instance->parameters().name(index, text, kSlotNameSize);
}

void RepeatEffect::setProgram(int32_t program) {
    instance->core().setProgram(program);
}

int32_t RepeatEffect::getProgram() {
    return instance->core().program();
}

void RepeatEffect::setProgramName(char* name) {
    instance->core().setProgramName(name);
}

void RepeatEffect::getProgramName(char* name) {
    instance->core().programName(instance->core().program(), name, kVstMaxProgNameLen);
}

bool RepeatEffect::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    return instance->core().programName(index, text, kVstMaxProgNameLen);
}

bool RepeatEffect::copyProgram(int32_t destination) {
    return instance->core().copyProgram(destination);
}

int32_t RepeatEffect::getChunk(void** data, bool isProgram) {
    // The host reads the live records; nothing is copied.
    const std::span<const std::byte> bytes =
        isProgram ? instance->core().programBytes() : instance->core().bankBytes();
    *data = const_cast<std::byte*>(bytes.data());
    return static_cast<int32_t>(bytes.size());
}

int32_t RepeatEffect::setChunk(void* data, int32_t byteSize, bool isProgram) {
    const auto size = static_cast<std::size_t>(byteSize);
    return (isProgram ? instance->core().loadProgram(data, size)
                      : instance->core().loadBank(data, size))
               ? 1
               : 0;
}

int32_t RepeatEffect::processEvents(VstEvents* list) {
    // The events wait for the next block, in the host's order; none is dropped while fewer than
    // HostEvents::kWaitingEvents wait.
    forEachMidiEvent(*list, [this](int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
        instance->events().add(HostEvent::midiMessage(offset, status, data1, data2));
    });
    return 1;
}

void RepeatEffect::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    if (!inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
        return;
    // Without a valid tempo (no time info) the instance keeps the one it has.
    const VstTimeInfo* time = getTimeInfo(kVstTempoValid);
    const double tempo = time ? time->tempo : 0.0;
    instance->core().setBlockSize(updateBlockSize());
    instance->beginBlock(inputs, outputs, sampleFrames, tempo);
    instance->endBlock();
}

void RepeatEffect::process(float** inputs, float** outputs, int32_t sampleFrames) {
    processReplacing(inputs, outputs, sampleFrames);
}

void RepeatEffect::setSampleRate(float rate) {
    AudioEffectX::setSampleRate(rate);
    instance->core().setSampleRate(rate);
}

void RepeatEffect::setBlockSize(int32_t size) {
    if (size == 0)
        return;
    AudioEffectX::setBlockSize(size);
    instance->core().setBlockSize(size);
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
    copyText(name, kPluginDescriptor.name, kVstMaxEffectNameLen);
    return true;
}

bool RepeatEffect::getVendorString(char* text) {
    copyText(text, kPluginDescriptor.vendor, kVstMaxVendorStrLen);
    return true;
}

bool RepeatEffect::getProductString(char* text) {
    copyText(text, kPluginDescriptor.name, kVstMaxProductStrLen);
    return true;
}

int32_t RepeatEffect::canDo(char* text) {
    return std::strcmp(text, "receiveVstEvents") == 0 ||
                   std::strcmp(text, "receiveVstMidiEvent") == 0
               ? 1
               : -1;
}

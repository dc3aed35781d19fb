#include "shell/RepeatEffect.h"

#include "engine/HostValues.h"
#include "platform/os/TraceHook.h"
#include "shell/FactoryPrograms.h"
#include "shell/LayoutReader.h"
#include "shell/ParameterText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

void copyText(char* destination, const char* text, std::size_t capacity) {
    std::snprintf(destination, capacity, "%s", text);
}

bool isParameter(int32_t index) {
    return index >= 0 && index < kNumParams;
}
bool isProgram(int32_t index) {
    return index >= 0 && index < kNumPrograms;
}

// Entry names can be longer than the 7 characters of a VST parameter text ("High-pass"); hosts
// give 64 bytes or more for it, and the shipped entries need at most 10.
constexpr std::size_t kParameterTextSize = 16;

// A host tempo change smaller than this is jitter of the host's own arithmetic.
constexpr double kTempoThreshold = 0.001;

} // namespace

RepeatEffect::RepeatEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams),
      programs(new (std::nothrow) ProgramRecord[kNumPrograms]) {
    // The event queue starts empty (its own constructor frees every slot).
    if (programs)
        initBank(programs.get());
    engine.setControlTable(&controls);
    // The initial values are applied while every slot is still plain; being all 0, they map to
    // 0 whatever kind the layout gives a slot afterwards.
    if (programs)
        setProgram(0);
    skins.LoadSkins();
    if (audioMaster) {
        setNumInputs(2);
        setNumOutputs(2);
        canProcessReplacing(true);
        programsAreChunks(true);
        hasVu(false);
        hasClip(false);
        setUniqueID(kUniqueId);
    }
    // The effect base owns the editor from here on: registering it sets effFlagsHasEditor, and
    // the base deletes it. Without memory for it the plug-in simply has no editor.
    repeatEditor = new (std::nothrow) RepeatEditor(this, controls, skins);
    loadLayout(controls, skins.baseDirectory);
    suspend();
}

RepeatEffect::~RepeatEffect() = default;

void RepeatEffect::setParameter(int32_t index, float value) {
    if (!isParameter(index))
        return;
    controls.slots[index].setValue(value);
    std::atomic_ref<float>(currentProgram().values[index]).store(value, std::memory_order_relaxed);
    if (repeatEditor)
        repeatEditor->setParameter(index, value);
}

float RepeatEffect::getParameter(int32_t index) {
    if (!isParameter(index))
        return 0.0f;
    return std::atomic_ref<float>(currentProgram().values[index]).load(std::memory_order_relaxed);
}

void RepeatEffect::getParameterLabel(int32_t, char* label) {
    copyText(label, "Value", kVstMaxParamStrLen);
}

void RepeatEffect::getParameterDisplay(int32_t index, char* text) {
    if (isParameter(index))
        parameterDisplayText(controls.slots[index], index, getParameter(index), text,
                             kParameterTextSize);
}

bool RepeatEffect::getParameterProperties(int32_t index, VstParameterProperties* properties) {
    // Hosts draw a switch as a toggle and automate it with 0 and 1 only, the values the engine
    // acts on; every other parameter keeps the host's own view.
    if (index != kSlotRepeat && index != kSlotReverse)
        return false;
    *properties = VstParameterProperties{};
    properties->flags = kVstParameterIsSwitch;
    return true;
}

void RepeatEffect::getParameterName(int32_t index, char* text) {
    if (isParameter(index))
        copyText(text, controls.slots[index].name, kSlotNameSize);
}

void RepeatEffect::setProgram(int32_t program) {
    if (!isProgram(program))
        return;
    // Program changes and chunk loads come from the host's main or user-interface thread while
    // its audio thread may be rendering; the engine's state belongs to the audio thread, so the
    // reset waits for the start of the next block (before that block's events).
    engineResetPending.store(true, std::memory_order_release);
    curProgram = program;
    for (int32_t i = 0; i < kNumParams; ++i)
        setParameter(i, programs[program].values[i]);
}

void RepeatEffect::setProgramName(char* name) {
    ::setProgramName(currentProgram(), name);
}

void RepeatEffect::getProgramName(char* name) {
    copyProgramName(currentProgram(), name);
}

bool RepeatEffect::getProgramNameIndexed(int32_t, int32_t index, char* text) {
    if (!isProgram(index)) {
        text[0] = 0;
        return false;
    }
    copyProgramName(programs[index], text);
    return true;
}

bool RepeatEffect::copyProgram(int32_t destination) {
    if (!isProgram(destination))
        return false;
    if (destination != curProgram)
        programs[destination] = currentProgram();
    return true;
}

int32_t RepeatEffect::getChunk(void** data, bool isProgram) {
    // The host reads the live records; nothing is copied.
    if (isProgram) {
        *data = &currentProgram();
        return kProgramChunkSize;
    }
    *data = programs.get();
    return kBankChunkSize;
}

int32_t RepeatEffect::setChunk(void* data, int32_t byteSize, bool isProgram) {
    // The content is taken as it comes; only the size decides. A host may hand back the very
    // pointer getChunk gave it, hence memmove.
    void* target = isProgram ? static_cast<void*>(&currentProgram()) : programs.get();
    const int32_t expected = isProgram ? kProgramChunkSize : kBankChunkSize;
    if (byteSize != expected) {
        TraceHook("Bad bytesize", byteSize);
        return 0;
    }
    std::memmove(target, data, static_cast<std::size_t>(byteSize));
    setProgram(curProgram);
    return 1;
}

int32_t RepeatEffect::processEvents(VstEvents* list) {
    events.queueEvents(*list);
    return 1;
}

void RepeatEffect::takeHostTempo() {
    const VstTimeInfo* time = getTimeInfo(kVstTempoValid);
    if (!time)
        return;
    const double current = gTempo.load(std::memory_order_relaxed);
    if (!(std::fabs(time->tempo - current) > kTempoThreshold))
        return;
    // A tempo that is not a positive finite float (a host without a valid tempo reports 0)
    // keeps the previous one: the engine divides by it.
    const float tempo = static_cast<float>(time->tempo);
    if (std::isfinite(tempo) && tempo > 0.0f)
        gTempo.store(tempo, std::memory_order_relaxed);
}

void RepeatEffect::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    if (!inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
        return;
    if (engineResetPending.exchange(false, std::memory_order_acquire))
        engine.reset();
    takeHostTempo();
    engine.setBuffers(updateBlockSize());
    float* left = outputs[0];
    float* right = outputs[1];
    for (int32_t i = 0; i < sampleFrames; ++i) {
        left[i] = inputs[0][i];
        right[i] = inputs[1][i];
    }
    events.renderBlock(engine, left, right, sampleFrames);
}

void RepeatEffect::process(float** inputs, float** outputs, int32_t sampleFrames) {
    processReplacing(inputs, outputs, sampleFrames);
}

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
    engine.setBuffers(size);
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

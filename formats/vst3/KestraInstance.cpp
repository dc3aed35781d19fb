#include "formats/vst3/KestraInstance.h"

#include "editor/RepeatEditor.h"
#include "shell/RepeatEffect.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

void copyText(char* text, std::size_t size, const char* source) {
    if (size == 0)
        return;
    std::snprintf(text, size, "%s", source);
}

bool isParameter(int32_t index) {
    return index >= 0 && index < KestraInstance::kParameterCount;
}

} // namespace

std::unique_ptr<KestraInstance> KestraInstance::create(EditorHost& editorHost) {
    std::unique_ptr<KestraInstance> instance(new (std::nothrow) KestraInstance(editorHost));
    if (!instance || !instance->effect)
        return nullptr;
    return instance;
}

KestraInstance::KestraInstance(EditorHost& host) : editorHost(host) {
    try {
        effect = new (std::nothrow) RepeatEffect(&KestraInstance::answerHost);
    } catch (...) {
        effect = nullptr;
    }
    if (effect && !effect->hasProgramBank()) {
        delete effect;
        effect = nullptr;
    }
    if (effect)
        effect->getAeffect()->user = this;
}

KestraInstance::~KestraInstance() {
    if (effect) {
        closeEditor();
        delete effect;
    }
}

intptr_t VSTCALLBACK KestraInstance::answerHost(AEffect* aeffect, int32_t opcode, int32_t index,
                                                intptr_t, void*, float opt) {
    if (aeffect && aeffect->user)
        return static_cast<KestraInstance*>(aeffect->user)->answer(opcode, index, opt);
    // While the instance is being built it only learns the host's version.
    return opcode == audioMasterVersion ? 2400 : 0;
}

intptr_t KestraInstance::answer(int32_t opcode, int32_t index, float opt) {
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        return timeInfo.flags & kVstTempoValid ? reinterpret_cast<intptr_t>(&timeInfo) : 0;
    case audioMasterGetBlockSize:
        return blockSize.load(std::memory_order_relaxed);
    case audioMasterGetSampleRate:
        return static_cast<intptr_t>(sampleRate.load(std::memory_order_relaxed));
    case audioMasterAutomate:
        // An edit in the editor: one complete gesture per value.
        if (isParameter(index)) {
            editorHost.beginEdit(index);
            editorHost.performEdit(index, opt);
            editorHost.endEdit(index);
        }
        return 0;
    default:
        return 0;
    }
}

void KestraInstance::setParameter(int32_t index, float value) {
    if (isParameter(index))
        effect->setParameter(index, value);
}

float KestraInstance::parameter(int32_t index) const {
    return isParameter(index) ? effect->getParameter(index) : 0.0f;
}

void KestraInstance::parameterName(int32_t index, char* text, std::size_t size) const {
    char name[kSlotNameSize] = {};
    if (isParameter(index))
        effect->getParameterName(index, name);
    copyText(text, size, name);
}

void KestraInstance::parameterLabel(int32_t index, char* text, std::size_t size) const {
    char label[kVstMaxLabelLen] = {};
    if (isParameter(index))
        effect->getParameterLabel(index, label);
    copyText(text, size, label);
}

void KestraInstance::parameterDisplay(int32_t index, float value, char* text,
                                      std::size_t size) const {
    // As the VST 2 display: five decimals, cut to the 7 characters of a VST 2 parameter text.
    char display[kVstMaxParamStrLen] = {};
    if (isParameter(index))
        std::snprintf(display, sizeof display, "%.5f", static_cast<double>(value));
    copyText(text, size, display);
}

ParameterKind KestraInstance::parameterKind(int32_t index) const {
    if (index == kSlotRepeat || index == kSlotReverse)
        return ParameterKind::onOff;
    if (isParameter(index) && effect->controlTable().slots[index].kind == kKindMenu)
        return ParameterKind::menu;
    return ParameterKind::continuous;
}

int32_t KestraInstance::menuEntryCount(int32_t index) const {
    if (parameterKind(index) != ParameterKind::menu)
        return 0;
    int32_t count = 0;
    forEachMenuEntry(effect->controlTable().slots[index].description,
                     [&count](const char*) { ++count; });
    return count;
}

void KestraInstance::menuEntryName(int32_t index, int32_t entry, char* text,
                                   std::size_t size) const {
    copyText(text, size, "");
    if (parameterKind(index) != ParameterKind::menu)
        return;
    int32_t k = 0;
    forEachMenuEntry(effect->controlTable().slots[index].description, [&](const char* name) {
        if (k++ == entry)
            copyText(text, size, name);
    });
}

float KestraInstance::menuEntryValue(int32_t entry) {
    return static_cast<float>(entry) / kMenuScale;
}

void KestraInstance::setProgram(int32_t program) {
    effect->setProgram(program);
}

int32_t KestraInstance::program() const {
    return effect->getProgram();
}

void KestraInstance::programName(int32_t program, char* text, std::size_t size) const {
    char name[kVstMaxProgNameLen + 1] = {};
    effect->getProgramNameIndexed(0, program, name);
    copyText(text, size, name);
}

std::span<const uint8_t> KestraInstance::bankBytes() {
    void* data = nullptr;
    const int32_t size = effect->getChunk(&data, false);
    if (!data || size <= 0)
        return {};
    return {static_cast<const uint8_t*>(data), static_cast<std::size_t>(size)};
}

bool KestraInstance::loadBank(const uint8_t* data, std::size_t size) {
    if (!data || size != bankBytes().size())
        return false;
    return effect->setChunk(const_cast<uint8_t*>(data), static_cast<int32_t>(size), false) == 1;
}

void KestraInstance::setSampleRate(double rate) {
    sampleRate.store(rate, std::memory_order_relaxed);
    effect->setSampleRate(static_cast<float>(rate));
}

void KestraInstance::setBlockSize(int32_t frames) {
    blockSize.store(frames, std::memory_order_relaxed);
    effect->setBlockSize(frames);
}

bool KestraInstance::queueMidi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
    if (midiCount == kMaxQueuedMidi || offset < 0)
        return false;
    VstMidiEvent& event = midi[midiCount++];
    event = {};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = offset;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return true;
}

bool KestraInstance::queueParameter(int32_t offset, int32_t index, float value) {
    if (parameterCount == kMaxQueuedParameters || offset < 0 || !isParameter(index))
        return false;
    parameters[parameterCount++] = {offset, index, value};
    return true;
}

void KestraInstance::process(float* const inputs[2], float* const outputs[2], int32_t frames,
                             double tempo) {
    if (std::isfinite(tempo) && tempo > 0.0) {
        timeInfo.tempo = tempo;
        timeInfo.flags = kVstTempoValid;
    }
    timeInfo.sampleRate = sampleRate.load(std::memory_order_relaxed);

    // The block is cut at every sample that carries a parameter change; the changes at a sample
    // apply before the audio from that sample on, those at or past the end after the block.
    int32_t from = 0;
    while (from < frames) {
        int32_t to = frames;
        for (int32_t i = 0; i < parameterCount; ++i) {
            const QueuedParameter& change = parameters[i];
            if (change.offset == from)
                effect->setParameter(change.index, change.value);
            else if (change.offset > from && change.offset < to)
                to = change.offset;
        }
        renderSegment(inputs, outputs, from, to, to == frames);
        from = to;
    }
    for (int32_t i = 0; i < parameterCount; ++i) {
        if (parameters[i].offset >= frames)
            effect->setParameter(parameters[i].index, parameters[i].value);
    }
    midiCount = 0;
    parameterCount = 0;
}

void KestraInstance::renderSegment(float* const inputs[2], float* const outputs[2], int32_t from,
                                   int32_t to, bool last) {
    // Each event goes to the segment holding its sample; the last one also takes those placed
    // past the block's end, which the VST 2 queue handles as it always does.
    eventList.numEvents = 0;
    for (int32_t i = 0; i < midiCount; ++i) {
        const int32_t offset = midi[i].deltaFrames;
        if (offset >= from && (offset < to || last)) {
            VstMidiEvent& copy = segmentMidi[eventList.numEvents];
            copy = midi[i];
            copy.deltaFrames = offset - from;
            eventList.events[eventList.numEvents++] = reinterpret_cast<VstEvent*>(&copy);
        }
    }
    if (eventList.numEvents > 0)
        effect->processEvents(reinterpret_cast<VstEvents*>(&eventList));
    float* in[2] = {inputs[0] + from, inputs[1] + from};
    float* out[2] = {outputs[0] + from, outputs[1] + from};
    effect->processReplacing(in, out, to - from);
}

bool KestraInstance::openEditor(void* parent) {
    AEffEditor* editor = effect->getEditor();
    return editor && editor->open(parent);
}

void KestraInstance::idleEditor() {
    if (AEffEditor* editor = effect->getEditor())
        editor->idle();
}

void KestraInstance::closeEditor() {
    if (AEffEditor* editor = effect->getEditor())
        editor->close();
}

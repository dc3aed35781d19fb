// SPDX-License-Identifier: MIT
#include "formats/vst3/Vst3Effect.h"

#include "formats/vst3/BankState.h"
#include "formats/vst3/Utf16Text.h"
#include "formats/vst3/Vst3EditorView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kestra_vst3 {
namespace {

constexpr int32_t kNumChannels = 2;
constexpr int32_t kLastProgram = RepeatInstance::programCount() - 1;
constexpr int kAllNotesOff = 123;
constexpr int kMonoModeOn = 126;

bool isInstanceParameter(ParamID id) {
    return id < static_cast<ParamID>(RepeatInstance::parameterCount());
}

double clampUnit(double value) {
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

int32_t programOf(ParamValue normalized) {
    return static_cast<int32_t>(std::lround(clampUnit(normalized) * kLastProgram));
}

// The VST 2 display text of a value: five decimals, cut to the 7 characters of a VST 2
// parameter text (the instance shows only its current value).
void vst2Display(float value, char* text, std::size_t size) {
    char display[8];
    std::snprintf(display, sizeof display, "%.5f", static_cast<double>(value));
    std::snprintf(text, size, "%s", display);
}

} // namespace

Vst3Effect* Vst3Effect::create() {
    Vst3Effect* effect = new (std::nothrow) Vst3Effect();
    if (!effect)
        return nullptr;
    try {
        effect->kestra.reset(new (std::nothrow) RepeatInstance());
    } catch (...) {
        effect->kestra.reset();
    }
    if (!effect->kestra || !effect->kestra->isUsable()) {
        delete effect;
        return nullptr;
    }
    effect->kestra->setEditorHost(effect);
    return effect;
}

Vst3Effect::~Vst3Effect() {
    if (kestra)
        kestra->closeEditor();
    if (componentHandler)
        componentHandler->release();
    if (context)
        context->release();
}

tresult Vst3Effect::queryInterface(const TUID iid, void** object) {
    if (!object)
        return kInvalidArgument;
    void* found = nullptr;
    if (!iid)
        found = nullptr;
    else if (FUnknown::iid.matches(iid) || IPluginBase::iid.matches(iid) ||
             IComponent::iid.matches(iid))
        found = static_cast<IComponent*>(this);
    else if (IAudioProcessor::iid.matches(iid))
        found = static_cast<IAudioProcessor*>(this);
    else if (IEditController::iid.matches(iid))
        found = static_cast<IEditController*>(this);
    else if (IMidiMapping::iid.matches(iid))
        found = static_cast<IMidiMapping*>(this);
    else if (IUnitInfo::iid.matches(iid))
        found = static_cast<IUnitInfo*>(this);
    else if (IProcessContextRequirements::iid.matches(iid))
        found = static_cast<IProcessContextRequirements*>(this);
    *object = found;
    if (!found)
        return kNoInterface;
    addRef();
    return kResultOk;
}

uint32_t Vst3Effect::addRef() {
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t Vst3Effect::release() {
    const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult Vst3Effect::initialize(FUnknown* hostContext) {
    if (hostContext && hostContext != context) {
        hostContext->addRef();
        if (context)
            context->release();
        context = hostContext;
    }
    return kResultOk;
}

tresult Vst3Effect::terminate() {
    setComponentHandler(nullptr);
    if (context) {
        context->release();
        context = nullptr;
    }
    return kResultOk;
}

// One object is both sides: a host asks the component itself for its controller.
tresult Vst3Effect::getControllerClassId(TUID) {
    return kNotImplemented;
}

tresult Vst3Effect::setIoMode(int32_t) {
    return kResultOk;
}

int32_t Vst3Effect::getBusCount(int32_t type, int32_t direction) {
    if (type == kAudio && (direction == kInput || direction == kOutput))
        return 1;
    if (type == kEvent && direction == kInput)
        return 1;
    return 0;
}

tresult Vst3Effect::getBusInfo(int32_t type, int32_t direction, int32_t index, BusInfo& bus) {
    if (index != 0 || getBusCount(type, direction) == 0)
        return kInvalidArgument;
    bus = {};
    bus.mediaType = type;
    bus.direction = direction;
    bus.busType = kMain;
    bus.flags = BusInfo::kDefaultActive;
    if (type == kAudio) {
        bus.channelCount = kNumChannels;
        toUtf16(bus.name, 128, direction == kInput ? "Input" : "Output");
    } else {
        bus.channelCount = 16; // MIDI channels
        toUtf16(bus.name, 128, "MIDI In");
    }
    return kResultOk;
}

tresult Vst3Effect::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
    return kNotImplemented;
}

tresult Vst3Effect::activateBus(int32_t type, int32_t direction, int32_t index, TBool) {
    return index == 0 && getBusCount(type, direction) == 1 ? kResultOk : kInvalidArgument;
}

tresult Vst3Effect::setActive(TBool state) {
    if (state)
        kestra->activate(kestra->sampleRate(), kestra->blockSize());
    return kResultOk;
}

tresult Vst3Effect::setComponentBank(IBStream* state) {
    return loadState(state);
}

tresult Vst3Effect::getComponentBank(IBStream* state) {
    if (!state)
        return kInvalidArgument;
    // The core's copy reads each parameter value whole while the audio thread may store one.
    const std::size_t size = kestra->bankBytes().size();
    std::unique_ptr<uint8_t[]> bank(new (std::nothrow) uint8_t[size]);
    if (!bank)
        return kOutOfMemory;
    kestra->copyBank(bank.get());
    return writeBankState(*state, {bank.get(), size}) ? kResultOk : kResultFalse;
}

// The bank is read whole into memory of its own before the instance sees it, so a stream that
// turns out short, long or foreign changes nothing.
tresult Vst3Effect::loadState(IBStream* state) {
    if (!state)
        return kInvalidArgument;
    const std::size_t size = kestra->bankBytes().size();
    std::unique_ptr<uint8_t[]> bank(new (std::nothrow) uint8_t[size]);
    if (!bank)
        return kOutOfMemory;
    if (!readBankState(*state, {bank.get(), size}))
        return kResultFalse;
    return kestra->loadBank(bank.get(), size) ? kResultOk : kResultFalse;
}

tresult Vst3Effect::setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                       SpeakerArrangement* outputs, int32_t numOuts) {
    if (numIns != 1 || numOuts != 1 || !inputs || !outputs)
        return kResultFalse;
    return inputs[0] == kSpeakerStereo && outputs[0] == kSpeakerStereo ? kResultTrue : kResultFalse;
}

tresult Vst3Effect::getBusArrangement(int32_t direction, int32_t index,
                                      SpeakerArrangement& arrangement) {
    if (index != 0 || (direction != kInput && direction != kOutput))
        return kInvalidArgument;
    arrangement = kSpeakerStereo;
    return kResultOk;
}

tresult Vst3Effect::canProcessSampleSize(int32_t symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult Vst3Effect::setupProcessing(ProcessSetup& setup) {
    if (setup.symbolicSampleSize != kSample32 || setup.maxSamplesPerBlock <= 0 ||
        !std::isfinite(setup.sampleRate) || setup.sampleRate < 1.0 ||
        setup.sampleRate > 2147483647.0)
        return kResultFalse;
    kestra->setSampleRate(setup.sampleRate);
    kestra->setBlockSize(setup.maxSamplesPerBlock);
    return kResultOk;
}

tresult Vst3Effect::setProcessing(TBool) {
    return kResultOk;
}

void Vst3Effect::queueParameterChanges(IParameterChanges* changes, int32_t frames) {
    if (!changes)
        return;
    const int32_t queues = changes->getParameterCount();
    for (int32_t q = 0; q < queues; ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (!queue)
            continue;
        const ParamID id = queue->getParameterId();
        const int32_t points = queue->getPointCount();
        for (int32_t p = 0; p < points; ++p) {
            int32_t offset = 0;
            ParamValue value = 0.0;
            if (queue->getPoint(p, offset, value) != kResultOk)
                continue;
            offset = std::clamp(offset, 0, std::max(frames - 1, 0));
            if (isInstanceParameter(id)) {
                const auto index = static_cast<int32_t>(id);
                if (frames > 0)
                    kestra->queueParameter(offset, index, instanceValue(index, value));
                else
                    kestra->setParameter(index, instanceValue(index, value));
            } else if (id == kResetParameter && frames > 0) {
                kestra->queueMidi(offset, 0xB0, kAllNotesOff, 0);
            } else if (id == kProgramParameter && p + 1 == points) {
                // A program change applies as a whole, before the block: it resets the engine.
                // The host hears of the new values from the user-interface thread.
                if (programOf(value) != kestra->program()) {
                    kestra->setProgram(programOf(value));
                    valuesChangedByProgram.store(true, std::memory_order_release);
                }
            }
        }
    }
}

void Vst3Effect::queueEvents(IEventList* events, int32_t frames) {
    if (!events)
        return;
    const int32_t count = events->getEventCount();
    for (int32_t i = 0; i < count; ++i) {
        Event event{};
        if (events->getEvent(i, event) != kResultOk || event.busIndex != 0)
            continue;
        const int32_t offset = std::clamp(event.sampleOffset, 0, std::max(frames - 1, 0));
        if (event.type == Event::kNoteOnEvent) {
            const NoteOnEvent& note = event.noteOn;
            if (note.pitch < 0 || note.pitch > 127)
                continue;
            // A note-on is never velocity 0 here: VST 2 would read that as a note-off.
            const double velocity = clampUnit(note.velocity);
            const auto midiVelocity =
                static_cast<uint8_t>(std::clamp(std::lround(velocity * 127.0), 1L, 127L));
            kestra->queueMidi(offset, static_cast<uint8_t>(0x90 | (note.channel & 0x0F)),
                              static_cast<uint8_t>(note.pitch), midiVelocity);
        } else if (event.type == Event::kNoteOffEvent) {
            const NoteOffEvent& note = event.noteOff;
            if (note.pitch < 0 || note.pitch > 127)
                continue;
            const auto midiVelocity =
                static_cast<uint8_t>(std::lround(clampUnit(note.velocity) * 127.0));
            kestra->queueMidi(offset, static_cast<uint8_t>(0x80 | (note.channel & 0x0F)),
                              static_cast<uint8_t>(note.pitch), midiVelocity);
        }
    }
}

tresult Vst3Effect::process(ProcessData& data) {
    if (data.symbolicSampleSize != kSample32)
        return kResultFalse;
    float* inputs[kNumChannels] = {};
    float* outputs[kNumChannels] = {};
    const bool haveAudio = data.numSamples > 0 && data.numInputs >= 1 && data.numOutputs >= 1 &&
                           data.inputs && data.outputs &&
                           data.inputs[0].numChannels >= kNumChannels &&
                           data.outputs[0].numChannels >= kNumChannels &&
                           data.inputs[0].channelBuffers32 && data.outputs[0].channelBuffers32;
    if (haveAudio) {
        for (int32_t c = 0; c < kNumChannels; ++c) {
            inputs[c] = data.inputs[0].channelBuffers32[c];
            outputs[c] = data.outputs[0].channelBuffers32[c];
        }
    }
    const bool buffersPresent = haveAudio && inputs[0] && inputs[1] && outputs[0] && outputs[1];
    // Without buffers (a host flushing parameters) the block is empty: the parameter changes
    // apply at once and the notes, having no sample, are dropped.
    const int32_t frames = buffersPresent ? data.numSamples : 0;
    queueParameterChanges(data.inputParameterChanges, frames);
    if (frames == 0)
        return kResultOk;
    queueEvents(data.inputEvents, frames);
    const ProcessContext* context = data.processContext;
    const double tempo =
        context && (context->state & ProcessContext::kTempoValid) ? context->tempo : 0.0;
    kestra->process(inputs, outputs, frames, tempo);
    data.outputs[0].silenceFlags = 0;
    return kResultOk;
}

tresult Vst3Effect::setComponentState(IBStream* state) {
    // The controller is this same object: it follows the component's state by taking it.
    return loadState(state);
}

tresult Vst3Effect::setControllerState(IBStream*) {
    return kResultOk; // the controller keeps nothing of its own
}

tresult Vst3Effect::getControllerState(IBStream*) {
    return kResultOk;
}

int32_t Vst3Effect::stepCount(int32_t index) const {
    switch (kestra->parameterKind(index)) {
    case ParameterKind::Switch:
        return 1;
    case ParameterKind::Menu:
        return std::max(kestra->menuEntryCount(index) - 1, 0);
    case ParameterKind::Continuous:
        break;
    }
    return 0;
}

// Menus: step k of the VST 3 value is menu entry k, the VST 2 value k / 128. Switches: off and
// on, the VST 2 values 0 and 1. Everything else is the same number.
float Vst3Effect::instanceValue(int32_t index, ParamValue normalized) const {
    const double value = clampUnit(normalized);
    const int32_t steps = stepCount(index);
    switch (kestra->parameterKind(index)) {
    case ParameterKind::Switch:
        return value >= 0.5 ? 1.0f : 0.0f;
    case ParameterKind::Menu:
        return RepeatInstance::menuEntryValue(static_cast<int32_t>(std::lround(value * steps)));
    case ParameterKind::Continuous:
        break;
    }
    return static_cast<float>(value);
}

ParamValue Vst3Effect::normalizedValue(int32_t index, float value) const {
    if (kestra->parameterKind(index) == ParameterKind::Menu) {
        const int32_t steps = stepCount(index);
        const double entry = static_cast<double>(value) / RepeatInstance::menuEntryValue(1);
        return steps > 0 ? clampUnit(entry / steps) : 0.0;
    }
    return clampUnit(value);
}

tresult Vst3Effect::getParameterInfo(int32_t index, ParameterInfo& info) {
    if (index < 0 || index >= kVst3ParameterCount)
        return kInvalidArgument;
    info = {};
    info.id = static_cast<ParamID>(index);
    info.unitId = kRootUnitId;
    char text[128] = {};
    if (isInstanceParameter(info.id)) {
        kestra->parameterName(index, text, sizeof text);
        toUtf16(info.title, 128, text);
        toUtf16(info.shortTitle, 128, text);
        kestra->parameterLabel(index, text, sizeof text);
        toUtf16(info.units, 128, text);
        info.stepCount = stepCount(index);
        info.defaultNormalizedValue = 0.0; // a fresh program holds 0 everywhere
        info.flags = ParameterInfo::kCanAutomate;
        if (kestra->parameterKind(index) == ParameterKind::Menu)
            info.flags |= ParameterInfo::kIsList;
    } else if (info.id == kProgramParameter) {
        toUtf16(info.title, 128, "Program");
        toUtf16(info.shortTitle, 128, "Program");
        info.stepCount = kLastProgram;
        info.flags =
            ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
    } else {
        toUtf16(info.title, 128, "MIDI reset");
        toUtf16(info.shortTitle, 128, "Reset");
        info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsHidden;
    }
    return kResultOk;
}

tresult Vst3Effect::getParamStringByValue(ParamID id, ParamValue value, String128 text) {
    if (!text)
        return kInvalidArgument;
    char display[128] = {};
    if (isInstanceParameter(id)) {
        const auto index = static_cast<int32_t>(id);
        switch (kestra->parameterKind(index)) {
        case ParameterKind::Switch:
            std::snprintf(display, sizeof display, "%s", value >= 0.5 ? "On" : "Off");
            break;
        case ParameterKind::Menu:
            kestra->menuEntryName(
                index, static_cast<int32_t>(std::lround(clampUnit(value) * stepCount(index))),
                display, sizeof display);
            break;
        case ParameterKind::Continuous:
            vst2Display(instanceValue(index, value), display, sizeof display);
            break;
        }
    } else if (id == kProgramParameter) {
        kestra->programName(programOf(value), display, sizeof display);
    } else if (id != kResetParameter) {
        return kInvalidArgument;
    }
    toUtf16(text, 128, display);
    return kResultOk;
}

tresult Vst3Effect::getParamValueByString(ParamID id, char16* text, ParamValue& value) {
    if (!text || !isInstanceParameter(id))
        return kInvalidArgument;
    const auto index = static_cast<int32_t>(id);
    char given[128] = {};
    fromUtf16(given, sizeof given, text);
    const int32_t steps = stepCount(index);
    if (kestra->parameterKind(index) == ParameterKind::Switch) {
        if (std::strcmp(given, "On") == 0 || std::strcmp(given, "Off") == 0) {
            value = given[1] == 'n' ? 1.0 : 0.0;
            return kResultOk;
        }
    } else if (kestra->parameterKind(index) == ParameterKind::Menu) {
        for (int32_t k = 0; k <= steps; ++k) {
            char entry[128] = {};
            kestra->menuEntryName(index, k, entry, sizeof entry);
            if (std::strcmp(entry, given) == 0) {
                value = steps > 0 ? static_cast<double>(k) / steps : 0.0;
                return kResultOk;
            }
        }
        return kResultFalse;
    }
    char* end = nullptr;
    const double number = std::strtod(given, &end);
    if (end == given || !std::isfinite(number))
        return kResultFalse;
    value = clampUnit(number);
    return kResultOk;
}

ParamValue Vst3Effect::normalizedParamToPlain(ParamID id, ParamValue value) {
    if (id == kProgramParameter)
        return programOf(value);
    if (isInstanceParameter(id)) {
        const int32_t steps = stepCount(static_cast<int32_t>(id));
        if (steps > 0)
            return static_cast<double>(std::lround(clampUnit(value) * steps));
    }
    return value;
}

ParamValue Vst3Effect::plainParamToNormalized(ParamID id, ParamValue plain) {
    if (id == kProgramParameter)
        return clampUnit(plain / kLastProgram);
    if (isInstanceParameter(id)) {
        const int32_t steps = stepCount(static_cast<int32_t>(id));
        if (steps > 0)
            return clampUnit(plain / steps);
    }
    return plain;
}

ParamValue Vst3Effect::getParamNormalized(ParamID id) {
    if (isInstanceParameter(id)) {
        const auto index = static_cast<int32_t>(id);
        return normalizedValue(index, kestra->parameter(index));
    }
    if (id == kProgramParameter)
        return static_cast<double>(kestra->program()) / kLastProgram;
    return 0.0;
}

tresult Vst3Effect::setParamNormalized(ParamID id, ParamValue value) {
    if (isInstanceParameter(id)) {
        const auto index = static_cast<int32_t>(id);
        kestra->setParameter(index, instanceValue(index, value));
        return kResultOk;
    }
    if (id == kProgramParameter) {
        if (programOf(value) != kestra->program()) {
            kestra->setProgram(programOf(value));
            if (componentHandler)
                componentHandler->restartComponent(kParamValuesChanged);
        }
        return kResultOk;
    }
    return id == kResetParameter ? kResultOk : kInvalidArgument;
}

void Vst3Effect::idleOnUserInterfaceThread() {
    if (valuesChangedByProgram.exchange(false, std::memory_order_acquire) && componentHandler)
        componentHandler->restartComponent(kParamValuesChanged);
    kestra->idleEditor();
}

tresult Vst3Effect::setComponentHandler(IComponentHandler* handler) {
    if (handler == componentHandler)
        return kResultOk;
    if (handler)
        handler->addRef();
    if (componentHandler)
        componentHandler->release();
    componentHandler = handler;
    return kResultOk;
}

IPlugView* Vst3Effect::createView(FIDString name) {
    if (!name || std::strcmp(name, kEditorViewType) != 0)
        return nullptr;
    return Vst3EditorView::create(*this);
}

// VST 3 hosts expect every value change of an edit inside a begin and an end; a change the
// editor makes outside a gesture of its own becomes a gesture of one change.
void Vst3Effect::beginEdit(int32_t index) {
    if (!isInstanceParameter(static_cast<ParamID>(index)))
        return;
    gestureOpen[index] = true;
    if (componentHandler)
        componentHandler->beginEdit(static_cast<ParamID>(index));
}

void Vst3Effect::performEdit(int32_t index, float value) {
    if (!isInstanceParameter(static_cast<ParamID>(index)))
        return;
    kestra->setParameter(index, value);
    if (!componentHandler)
        return;
    const auto id = static_cast<ParamID>(index);
    if (!gestureOpen[index])
        componentHandler->beginEdit(id);
    componentHandler->performEdit(id, normalizedValue(index, value));
    if (!gestureOpen[index])
        componentHandler->endEdit(id);
}

void Vst3Effect::endEdit(int32_t index) {
    if (!isInstanceParameter(static_cast<ParamID>(index)))
        return;
    gestureOpen[index] = false;
    if (componentHandler)
        componentHandler->endEdit(static_cast<ParamID>(index));
}

tresult Vst3Effect::getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                int16_t controller, ParamID& id) {
    if (busIndex != 0 || channel < 0 || channel > 15 ||
        (controller != kAllNotesOff && controller != kMonoModeOn))
        return kResultFalse;
    id = kResetParameter;
    return kResultTrue;
}

tresult Vst3Effect::getUnitInfo(int32_t unitIndex, UnitInfo& info) {
    if (unitIndex != 0)
        return kInvalidArgument;
    info = {};
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    info.programListId = kProgramListId;
    toUtf16(info.name, 128, "Kestra");
    return kResultOk;
}

tresult Vst3Effect::getProgramListInfo(int32_t listIndex, ProgramListInfo& info) {
    if (listIndex != 0)
        return kInvalidArgument;
    info = {};
    info.id = kProgramListId;
    info.programCount = RepeatInstance::programCount();
    toUtf16(info.name, 128, "Programs");
    return kResultOk;
}

tresult Vst3Effect::getProgramName(int32_t listId, int32_t programIndex, String128 name) {
    if (listId != kProgramListId || programIndex < 0 || programIndex > kLastProgram || !name)
        return kInvalidArgument;
    char text[128] = {};
    kestra->programName(programIndex, text, sizeof text);
    toUtf16(name, 128, text);
    return kResultOk;
}

tresult Vst3Effect::getProgramInfo(int32_t, int32_t, const char*, String128) {
    return kResultFalse;
}

tresult Vst3Effect::selectUnit(int32_t unitId) {
    return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}

tresult Vst3Effect::getUnitByBus(int32_t type, int32_t direction, int32_t busIndex, int32_t,
                                 int32_t& unitId) {
    if (busIndex != 0 || getBusCount(type, direction) == 0)
        return kInvalidArgument;
    unitId = kRootUnitId;
    return kResultOk;
}

} // namespace kestra_vst3

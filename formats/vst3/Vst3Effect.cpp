// SPDX-License-Identifier: MIT
#include "formats/vst3/Vst3Effect.h"

#include "formats/vst3/StreamBytes.h"
#include "formats/vst3/Utf16Text.h"
#include "formats/vst3/Vst3EditorView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "plugin/StateCodec.h"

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

} // namespace

Vst3Effect* Vst3Effect::create() {
    Vst3Effect* effect = new (std::nothrow) Vst3Effect();
    if (!effect)
        return nullptr;
    try {
        effect->kestra.reset(new (std::nothrow) PluginInstance());
    } catch (...) {
        effect->kestra.reset();
    }
    if (effect->kestra)
        effect->editorOfInstance.reset(new (std::nothrow) PluginEditor(effect->kestra->core()));
    if (!effect->kestra || !effect->kestra->isUsable() || !effect->editorOfInstance) {
        delete effect;
        return nullptr;
    }
    effect->editorOfInstance->setEditSink(effect);
    return effect;
}

Vst3Effect::~Vst3Effect() {
    if (editorOfInstance)
        editorOfInstance->closeEditor();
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
    noticeTimer.useHost(context);
    return kResultOk;
}

tresult Vst3Effect::terminate() {
    noticeTimer.useHost(nullptr);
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
        kestra->activate(kestra->core().sampleRate(), kestra->core().blockSize());
    return kResultOk;
}

tresult Vst3Effect::setComponentBank(IBStream* state) {
    return loadState(state);
}

tresult Vst3Effect::getComponentBank(IBStream* state) {
    if (!state)
        return kInvalidArgument;
    const std::vector<std::byte> bytes = StateCodec::save(kestra->core());
    if (bytes.empty())
        return kOutOfMemory;
    return writeStream(*state, bytes) ? kResultOk : kResultFalse;
}

// The state is read whole into memory of its own before the instance sees it, so a stream that
// turns out short, long or foreign changes nothing.
tresult Vst3Effect::loadState(IBStream* state) {
    if (!state)
        return kInvalidArgument;
    std::vector<std::byte> bytes;
    if (!readStream(*state, StateCodec::kMaxStateSize, bytes))
        return kResultFalse;
    return StateCodec::load(kestra->core(), bytes) ? kResultOk : kResultFalse;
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
    kestra->configure(setup.sampleRate, setup.maxSamplesPerBlock);
    return kResultOk;
}

tresult Vst3Effect::setProcessing(TBool) {
    return kResultOk;
}

void Vst3Effect::queueParameterChanges(IParameterChanges* changes, int32_t frames) {
    if (!changes)
        return;
    const int32_t count = changes->getParameterCount();
    for (int32_t c = 0; c < count; ++c) {
        IParamValueQueue* queue = changes->getParameterData(c);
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
                kestra->events().add(HostEvent::parameter(
                    offset, index, model().internalOfNormalized(index, value)));
            } else if (id == kResetParameter) {
                kestra->events().add(HostEvent::allNotesOff(offset));
            } else if (id == kProgramParameter && p + 1 == points &&
                       programOf(value) != kestra->core().program()) {
                // A program change applies as a whole, before the block: it resets the engine.
                kestra->selectProgram(programOf(value));
                programValuesToReport.store(true, std::memory_order_release);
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
            if (note.pitch >= 0 && note.pitch <= 127)
                kestra->events().add(
                    HostEvent::noteOn(offset, note.channel & 0x0F, note.pitch, note.velocity));
        } else if (event.type == Event::kNoteOffEvent) {
            const NoteOffEvent& note = event.noteOff;
            if (note.pitch >= 0 && note.pitch <= 127)
                kestra->events().add(HostEvent::noteOff(offset, note.channel & 0x0F, note.pitch));
        }
    }
}

void Vst3Effect::reportProgramValues(IParameterChanges* out) {
    if (!out || !programValuesToReport.exchange(false, std::memory_order_acq_rel))
        return;
    auto report = [out](ParamID id, ParamValue value) {
        int32_t queueIndex = 0;
        int32_t pointIndex = 0;
        if (IParamValueQueue* queue = out->addParameterData(id, queueIndex))
            queue->addPoint(0, value, pointIndex);
    };
    report(kProgramParameter, static_cast<double>(kestra->core().program()) / kLastProgram);
    for (int32_t index = 0; index < RepeatInstance::parameterCount(); ++index)
        report(static_cast<ParamID>(index),
               model().normalizedOf(index, kestra->core().parameter(index)));
}

tresult Vst3Effect::process(ProcessData& data) {
    if (data.symbolicSampleSize != kSample32)
        return kResultFalse;
    const bool haveOutputs =
        data.numSamples > 0 && data.numOutputs >= 1 && data.outputs &&
        data.outputs[0].numChannels >= kNumChannels && data.outputs[0].channelBuffers32 &&
        data.outputs[0].channelBuffers32[0] && data.outputs[0].channelBuffers32[1];
    // Without outputs (a host flushing parameters) the block has no samples; without inputs (an
    // input bus switched off) the plug-in hears silence.
    const int32_t frames = haveOutputs ? data.numSamples : 0;
    float* const* outputs = haveOutputs ? data.outputs[0].channelBuffers32 : nullptr;
    const bool haveInputs = data.numInputs >= 1 && data.inputs &&
                            data.inputs[0].numChannels >= kNumChannels &&
                            data.inputs[0].channelBuffers32;
    const float* const* inputs =
        haveInputs ? const_cast<const float* const*>(data.inputs[0].channelBuffers32) : nullptr;
    const ProcessContext* context = data.processContext;
    const double tempo =
        context && (context->state & ProcessContext::kTempoValid) ? context->tempo : 0.0;

    kestra->beginBlock(inputs, outputs, frames, tempo);
    queueParameterChanges(data.inputParameterChanges, frames);
    queueEvents(data.inputEvents, frames);
    kestra->endBlock();
    reportProgramValues(data.outputParameterChanges);
    if (haveOutputs)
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

tresult Vst3Effect::getParameterInfo(int32_t index, ParameterInfo& info) {
    if (index < 0 || index >= kVst3ParameterCount)
        return kInvalidArgument;
    info = {};
    info.id = static_cast<ParamID>(index);
    info.unitId = kRootUnitId;
    char text[128] = {};
    if (isInstanceParameter(info.id)) {
        model().name(index, text, sizeof text);
        toUtf16(info.title, 128, text);
        toUtf16(info.shortTitle, 128, text);
        model().unit(index, text, sizeof text);
        toUtf16(info.units, 128, text);
        info.stepCount = model().stepCount(index);
        info.defaultNormalizedValue = model().normalizedOf(index, model().defaultValue(index));
        const ParameterFlags flags = model().flags(index);
        if (flags.automatable)
            info.flags |= ParameterInfo::kCanAutomate;
        if (flags.hidden)
            info.flags |= ParameterInfo::kIsHidden;
        if (flags.readOnly)
            info.flags |= ParameterInfo::kIsReadOnly;
        if (model().kind(index) == ParameterKind::Menu)
            info.flags |= ParameterInfo::kIsList;
    } else if (info.id == kProgramParameter) {
        toUtf16(info.title, 128, "Program");
        toUtf16(info.shortTitle, 128, "Program");
        info.stepCount = kLastProgram;
        // Chosen from the host's program or preset menu, not automated: a program replaces the
        // other parameters' values, which an automation pass over every parameter would undo
        // in whatever order the host happens to send them.
        info.flags = ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
    } else {
        // Driven only by the MIDI controllers mapped to it; no user sets or automates it.
        toUtf16(info.title, 128, "MIDI reset");
        toUtf16(info.shortTitle, 128, "Reset");
        info.flags = ParameterInfo::kIsHidden | ParameterInfo::kIsReadOnly;
    }
    return kResultOk;
}

tresult Vst3Effect::getParamStringByValue(ParamID id, ParamValue value, String128 text) {
    if (!text)
        return kInvalidArgument;
    char display[128] = {};
    if (isInstanceParameter(id)) {
        const auto index = static_cast<int32_t>(id);
        model().text(index, model().internalOfNormalized(index, value), display, sizeof display);
    } else if (id == kProgramParameter) {
        kestra->core().programName(programOf(value), display, sizeof display);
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
    float internal = 0.0f;
    if (model().read(index, given, &internal) != TextReading::Read)
        return kResultFalse;
    value = model().normalizedOf(index, internal);
    return kResultOk;
}

ParamValue Vst3Effect::normalizedParamToPlain(ParamID id, ParamValue value) {
    if (id == kProgramParameter)
        return programOf(value);
    if (isInstanceParameter(id)) {
        const auto index = static_cast<int32_t>(id);
        if (model().stepCount(index) > 0)
            return model().plainOf(index, model().internalOfNormalized(index, value));
    }
    return value;
}

ParamValue Vst3Effect::plainParamToNormalized(ParamID id, ParamValue plain) {
    if (id == kProgramParameter)
        return clampUnit(plain / kLastProgram);
    if (isInstanceParameter(id)) {
        const auto index = static_cast<int32_t>(id);
        if (model().stepCount(index) > 0)
            return model().normalizedOf(index, model().internalOfPlain(index, plain));
    }
    return plain;
}

ParamValue Vst3Effect::getParamNormalized(ParamID id) {
    if (isInstanceParameter(id)) {
        const auto index = static_cast<int32_t>(id);
        return model().normalizedOf(index, kestra->core().parameter(index));
    }
    if (id == kProgramParameter)
        return static_cast<double>(kestra->core().program()) / kLastProgram;
    return 0.0;
}

tresult Vst3Effect::setParamNormalized(ParamID id, ParamValue value) {
    if (isInstanceParameter(id)) {
        const auto index = static_cast<int32_t>(id);
        kestra->core().setParameter(index, model().internalOfNormalized(index, value));
        return kResultOk;
    }
    if (id == kProgramParameter) {
        // The host may hold its own locks here (Ardour does): it hears of the new values once
        // this call has returned (the notice timer), and from the next block, never from inside.
        if (programOf(value) != kestra->core().program()) {
            kestra->selectProgram(programOf(value));
            programValuesToReport.store(true, std::memory_order_release);
            noticeTimer.schedule();
        }
        return kResultOk;
    }
    return id == kResetParameter ? kResultOk : kInvalidArgument;
}

void Vst3Effect::idleOnUserInterfaceThread() {
    deliverNotices();
    editorOfInstance->idleEditor();
}

void Vst3Effect::deliverNotices() {
    const uint32_t notices = kestra->takeNotices();
    if (componentHandler && (notices & kNoticeValuesChanged))
        componentHandler->restartComponent(kParamValuesChanged);
    if (componentHandler && (notices & kNoticeTailChanged))
        componentHandler->restartComponent(kLatencyChanged);
}

void Vst3Effect::viewClosed(const IPlugView* closed) {
    if (view == closed)
        view = nullptr;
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
    // One editor, one view: a second view would take the first one's window.
    if (!name || std::strcmp(name, kEditorViewType) != 0 || view)
        return nullptr;
    Vst3EditorView* created = Vst3EditorView::create(*this);
    view = created;
    return created;
}

void Vst3Effect::beginGesture(int32_t index) {
    if (componentHandler)
        componentHandler->beginEdit(static_cast<ParamID>(index));
}

void Vst3Effect::changeValue(int32_t index, float value) {
    if (componentHandler)
        componentHandler->performEdit(static_cast<ParamID>(index),
                                      model().normalizedOf(index, value));
}

void Vst3Effect::endGesture(int32_t index) {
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
    toUtf16(info.name, 128, kPluginDescriptor.name);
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
    kestra->core().programName(programIndex, text, sizeof text);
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

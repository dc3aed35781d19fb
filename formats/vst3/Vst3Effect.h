// SPDX-License-Identifier: MIT
// Kestra as a VST 3 plug-in: one object that is the component, its audio processor and its edit
// controller, with MIDI controller mapping and the program list. It translates the host's calls
// to the plug-in layer (PluginInstance) and back. One object rather than two: the controller
// then reads the instance's own values and state, and never needs a message channel to the
// processor, which hosts implement unevenly; Ardour and the SDK validator accept it.
//
// Threads: process, setProcessing and setupProcessing come from the host's audio thread (the
// latter two while processing is off); the controller calls and the view from its user-interface
// thread; the rest from its main thread. process allocates nothing, locks nothing, never blocks.
//
// Parameter ids: 0..9 the ten parameters, kProgramParameter selects one of the 128 programs,
// kResetParameter is what the MIDI controllers 123 and 126 drive: every change of it ends the
// repeats at its sample, as those controllers do for VST 2.
#pragma once

#include "formats/vst3/Vst3NoticeTimer.h"
#include "platform/vst3/Vst3Controller.h"
#include "plugin/Descriptor.h"
#include "plugin/PluginEditor.h"
#include "plugin/PluginInstance.h"

#include <atomic>
#include <memory>

namespace kestra_vst3 {

using namespace vst3;

inline constexpr ParamID kProgramParameter = 10;
inline constexpr ParamID kResetParameter = 11;
inline constexpr int32_t kVst3ParameterCount = 12;
inline constexpr int32_t kProgramListId = 0;

// The class id hosts store in their projects; it never changes.
inline constexpr Uid kEffectClassId =
    Uid::fromWords(kPluginDescriptor.vst3ClassIdWords[0], kPluginDescriptor.vst3ClassIdWords[1],
                   kPluginDescriptor.vst3ClassIdWords[2], kPluginDescriptor.vst3ClassIdWords[3]);

// The two sides that have a state of their own: the component's (the bank) and the
// controller's (nothing). Each forwards to a name of its own, so that one object can be both.
class ComponentSide : public IComponent {
public:
    tresult VST3_CALL setState(IBStream* state) final { return setComponentBank(state); }
    tresult VST3_CALL getState(IBStream* state) final { return getComponentBank(state); }

protected:
    virtual tresult setComponentBank(IBStream* state) = 0;
    virtual tresult getComponentBank(IBStream* state) = 0;
    ~ComponentSide() = default;
};

class ControllerSide : public IEditController {
public:
    tresult VST3_CALL setState(IBStream* state) final { return setControllerState(state); }
    tresult VST3_CALL getState(IBStream* state) final { return getControllerState(state); }

protected:
    virtual tresult setControllerState(IBStream* state) = 0;
    virtual tresult getControllerState(IBStream* state) = 0;
    ~ControllerSide() = default;
};

class Vst3Effect final : public ComponentSide,
                         public IAudioProcessor,
                         public ControllerSide,
                         public IMidiMapping,
                         public IUnitInfo,
                         public IProcessContextRequirements,
                         private EditSink {
public:
    // Null when the instance cannot be built; the answer holds one reference.
    static Vst3Effect* create();

    // FUnknown
    tresult VST3_CALL queryInterface(const TUID iid, void** object) override;
    uint32_t VST3_CALL addRef() override;
    uint32_t VST3_CALL release() override;

    // IPluginBase (both sides)
    tresult VST3_CALL initialize(FUnknown* context) override;
    tresult VST3_CALL terminate() override;

    // IComponent
    tresult VST3_CALL getControllerClassId(TUID classId) override;
    tresult VST3_CALL setIoMode(int32_t mode) override;
    int32_t VST3_CALL getBusCount(int32_t type, int32_t direction) override;
    tresult VST3_CALL getBusInfo(int32_t type, int32_t direction, int32_t index,
                                 BusInfo& bus) override;
    tresult VST3_CALL getRoutingInfo(RoutingInfo& in, RoutingInfo& out) override;
    tresult VST3_CALL activateBus(int32_t type, int32_t direction, int32_t index,
                                  TBool state) override;
    tresult VST3_CALL setActive(TBool state) override;

    // IAudioProcessor
    tresult VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                         SpeakerArrangement* outputs, int32_t numOuts) override;
    tresult VST3_CALL getBusArrangement(int32_t direction, int32_t index,
                                        SpeakerArrangement& arrangement) override;
    tresult VST3_CALL canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t VST3_CALL getLatencySamples() override { return 0; }
    tresult VST3_CALL setupProcessing(ProcessSetup& setup) override;
    tresult VST3_CALL setProcessing(TBool state) override;
    tresult VST3_CALL process(ProcessData& data) override;
    uint32_t VST3_CALL getTailSamples() override { return kestra->tail(); }

    // IProcessContextRequirements: the tempo is all the instance reads of the transport.
    uint32_t VST3_CALL getProcessContextRequirements() override {
        return IProcessContextRequirements::kNeedTempo;
    }

    // IEditController
    tresult VST3_CALL setComponentState(IBStream* state) override;
    int32_t VST3_CALL getParameterCount() override { return kVst3ParameterCount; }
    tresult VST3_CALL getParameterInfo(int32_t index, ParameterInfo& info) override;
    tresult VST3_CALL getParamStringByValue(ParamID id, ParamValue value, String128 text) override;
    tresult VST3_CALL getParamValueByString(ParamID id, char16* text, ParamValue& value) override;
    ParamValue VST3_CALL normalizedParamToPlain(ParamID id, ParamValue value) override;
    ParamValue VST3_CALL plainParamToNormalized(ParamID id, ParamValue plain) override;
    ParamValue VST3_CALL getParamNormalized(ParamID id) override;
    tresult VST3_CALL setParamNormalized(ParamID id, ParamValue value) override;
    tresult VST3_CALL setComponentHandler(IComponentHandler* handler) override;
    IPlugView* VST3_CALL createView(FIDString name) override;

    // IMidiMapping
    tresult VST3_CALL getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                  int16_t controller, ParamID& id) override;

    // IUnitInfo
    int32_t VST3_CALL getUnitCount() override { return 1; }
    tresult VST3_CALL getUnitInfo(int32_t unitIndex, UnitInfo& info) override;
    int32_t VST3_CALL getProgramListCount() override { return 1; }
    tresult VST3_CALL getProgramListInfo(int32_t listIndex, ProgramListInfo& info) override;
    tresult VST3_CALL getProgramName(int32_t listId, int32_t programIndex, String128 name) override;
    tresult VST3_CALL getProgramInfo(int32_t listId, int32_t programIndex, const char* attributeId,
                                     String128 value) override;
    tresult VST3_CALL hasProgramPitchNames(int32_t, int32_t) override { return kResultFalse; }
    tresult VST3_CALL getProgramPitchName(int32_t, int32_t, int16_t, String128) override {
        return kResultFalse;
    }
    int32_t VST3_CALL getSelectedUnit() override { return kRootUnitId; }
    tresult VST3_CALL selectUnit(int32_t unitId) override;
    tresult VST3_CALL getUnitByBus(int32_t type, int32_t direction, int32_t busIndex,
                                   int32_t channel, int32_t& unitId) override;
    tresult VST3_CALL setUnitProgramData(int32_t, int32_t, IBStream*) override {
        return kNotImplemented;
    }

    // For the view.
    PluginEditor& editor() { return *editorOfInstance; }
    // The periodic work of the user-interface thread while the editor is open: the editor's
    // idle, and the host notices (values a program change replaced, the tail).
    void idleOnUserInterfaceThread();
    // Tells the host what the instance marked for it (values a program change replaced, the
    // tail). User-interface thread, outside any host call.
    void deliverNotices();
    // The view is gone: another may be made.
    void viewClosed(const IPlugView* view);
    // The context the host initialised the plug-in with (null before), where some hosts offer
    // their run loop too.
    FUnknown* hostContext() const { return context; }

private:
    Vst3Effect() = default;
    ~Vst3Effect();

    tresult setComponentBank(IBStream* state) override;
    tresult getComponentBank(IBStream* state) override;
    tresult setControllerState(IBStream* state) override;
    tresult getControllerState(IBStream* state) override;

    // EditSink: the editor's gestures go to the host's component handler.
    void beginGesture(int32_t index) override;
    void changeValue(int32_t index, float value) override;
    void endGesture(int32_t index) override;

    const ParameterModel& model() const { return kestra->parameters(); }
    tresult loadState(IBStream* state);
    void queueParameterChanges(IParameterChanges* changes, int32_t frames);
    void queueEvents(IEventList* events, int32_t frames);
    // Tells the host, from the audio thread, every parameter value a program change replaced.
    void reportProgramValues(IParameterChanges* out);

    std::atomic<uint32_t> references{1};
    std::unique_ptr<PluginInstance> kestra;
    std::unique_ptr<PluginEditor> editorOfInstance; // after the instance, whose core it shows
    IComponentHandler* componentHandler = nullptr;  // one reference held
    FUnknown* context = nullptr;                    // one reference held
    // Set when a program change replaced the values; the next block reports them to the host.
    std::atomic<bool> programValuesToReport{false};
    const IPlugView* view = nullptr; // the one view there may be (user-interface thread)
    Vst3NoticeTimer noticeTimer{[this] { deliverNotices(); }};
};

} // namespace kestra_vst3

// SPDX-License-Identifier: MIT
// The edit-controller side of the VST 3 interface, written from its published facts: parameter
// descriptions and values, the host's handler for edits, MIDI controller mapping, and units with
// their program lists.
#pragma once

#include "platform/vst3/Vst3Processing.h"

namespace vst3 {

class IPlugView;

struct ParameterInfo {
    enum Flags : int32_t {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32_t stepCount; // 0: continuous; n: n + 1 discrete values
    ParamValue defaultNormalizedValue;
    int32_t unitId;
    int32_t flags;
};

// What the plug-in asks of the host restart: which of its descriptions changed.
enum RestartFlags : int32_t {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
};

// The host's side of edits made in the plug-in: a gesture brackets the value changes.
class IComponentHandler : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

    virtual tresult VST3_CALL beginEdit(ParamID id) = 0;
    virtual tresult VST3_CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult VST3_CALL endEdit(ParamID id) = 0;
    virtual tresult VST3_CALL restartComponent(int32_t flags) = 0;
};

class IEditController : public IPluginBase {
public:
    static constexpr Uid iid = Uid::fromWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

    virtual tresult VST3_CALL setComponentState(IBStream* state) = 0;
    virtual tresult VST3_CALL setState(IBStream* state) = 0;
    virtual tresult VST3_CALL getState(IBStream* state) = 0;
    virtual int32_t VST3_CALL getParameterCount() = 0;
    virtual tresult VST3_CALL getParameterInfo(int32_t index, ParameterInfo& info) = 0;
    virtual tresult VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                    String128 text) = 0;
    virtual tresult VST3_CALL getParamValueByString(ParamID id, char16* text,
                                                    ParamValue& valueNormalized) = 0;
    virtual ParamValue VST3_CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue VST3_CALL plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue VST3_CALL getParamNormalized(ParamID id) = 0;
    virtual tresult VST3_CALL setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult VST3_CALL setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* VST3_CALL createView(FIDString name) = 0;
};

// Which parameter a MIDI controller of an event bus drives (controllers are not events here).
class IMidiMapping : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

    virtual tresult VST3_CALL getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                          int16_t controller, ParamID& id) = 0;
};

inline constexpr int32_t kRootUnitId = 0;
inline constexpr int32_t kNoParentUnitId = -1;
inline constexpr int32_t kNoProgramListId = -1;

struct UnitInfo {
    int32_t id;
    int32_t parentUnitId;
    String128 name;
    int32_t programListId;
};

struct ProgramListInfo {
    int32_t id;
    String128 name;
    int32_t programCount;
};

// The plug-in's structure: units, and the program lists they select from.
class IUnitInfo : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

    virtual int32_t VST3_CALL getUnitCount() = 0;
    virtual tresult VST3_CALL getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;
    virtual int32_t VST3_CALL getProgramListCount() = 0;
    virtual tresult VST3_CALL getProgramListInfo(int32_t listIndex, ProgramListInfo& info) = 0;
    virtual tresult VST3_CALL getProgramName(int32_t listId, int32_t programIndex,
                                             String128 name) = 0;
    virtual tresult VST3_CALL getProgramInfo(int32_t listId, int32_t programIndex,
                                             const char* attributeId, String128 value) = 0;
    virtual tresult VST3_CALL hasProgramPitchNames(int32_t listId, int32_t programIndex) = 0;
    virtual tresult VST3_CALL getProgramPitchName(int32_t listId, int32_t programIndex,
                                                  int16_t midiPitch, String128 name) = 0;
    virtual int32_t VST3_CALL getSelectedUnit() = 0;
    virtual tresult VST3_CALL selectUnit(int32_t unitId) = 0;
    virtual tresult VST3_CALL getUnitByBus(int32_t type, int32_t direction, int32_t busIndex,
                                           int32_t channel, int32_t& unitId) = 0;
    virtual tresult VST3_CALL setUnitProgramData(int32_t listOrUnitId, int32_t programIndex,
                                                 IBStream* data) = 0;
};

static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, flags) == 788);
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);

} // namespace vst3

// SPDX-License-Identifier: MIT
// The audio side of the VST 3 interface, written from its published facts: the component with
// its buses and state, the audio processor and the records of one process call (buffers,
// transport, events, parameter changes).
#pragma once

#include "platform/vst3/Vst3Base.h"

namespace vst3 {

using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;

inline constexpr SpeakerArrangement kSpeakerStereo = 0x3; // left and right

enum MediaType : int32_t { kAudio = 0, kEvent = 1 };
enum BusDirection : int32_t { kInput = 0, kOutput = 1 };
enum BusType : int32_t { kMain = 0, kAux = 1 };

struct BusInfo {
    static constexpr uint32_t kDefaultActive = 1 << 0;
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags;
};

struct RoutingInfo {
    int32_t mediaType;
    int32_t busIndex;
    int32_t channel;
};

// The processor's part of an instance: buses, activation and the saved state.
class IComponent : public IPluginBase {
public:
    static constexpr Uid iid = Uid::fromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

    virtual tresult VST3_CALL getControllerClassId(TUID classId) = 0;
    virtual tresult VST3_CALL setIoMode(int32_t mode) = 0;
    virtual int32_t VST3_CALL getBusCount(int32_t type, int32_t direction) = 0;
    virtual tresult VST3_CALL getBusInfo(int32_t type, int32_t direction, int32_t index,
                                         BusInfo& bus) = 0;
    virtual tresult VST3_CALL getRoutingInfo(RoutingInfo& in, RoutingInfo& out) = 0;
    virtual tresult VST3_CALL activateBus(int32_t type, int32_t direction, int32_t index,
                                          TBool state) = 0;
    virtual tresult VST3_CALL setActive(TBool state) = 0;
    virtual tresult VST3_CALL setState(IBStream* state) = 0;
    virtual tresult VST3_CALL getState(IBStream* state) = 0;
};

enum SampleSize : int32_t { kSample32 = 0, kSample64 = 1 };
enum ProcessMode : int32_t { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};

// One bus's channels for one process call.
struct AudioBusBuffers {
    int32_t numChannels;
    uint64_t silenceFlags;
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

// The host's transport at the start of a block; a field is meaningful when its flag is in state.
struct ProcessContext {
    enum State : uint32_t {
        kPlaying = 1 << 1,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kTimeSigValid = 1 << 13,
    };
    uint32_t state;
    double sampleRate;
    int64_t projectTimeSamples;
    int64_t systemTime;
    int64_t continousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    struct {
        uint8_t keyNote;
        uint8_t rootNote;
        int16_t chordMask;
    } chord;
    int32_t smpteOffsetSubframes;
    struct {
        uint32_t framesPerSecond;
        uint32_t flags;
    } frameRate;
    int32_t samplesToNextClock;
};

// One queue of automation points of one parameter within a block.
class IParamValueQueue : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

    virtual ParamID VST3_CALL getParameterId() = 0;
    virtual int32_t VST3_CALL getPointCount() = 0;
    virtual tresult VST3_CALL getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult VST3_CALL addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;
};

// The parameters that changed within a block, one queue each.
class IParameterChanges : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

    virtual int32_t VST3_CALL getParameterCount() = 0;
    virtual IParamValueQueue* VST3_CALL getParameterData(int32_t index) = 0;
    virtual IParamValueQueue* VST3_CALL addParameterData(const ParamID& id, int32_t& index) = 0;
};

struct NoteOnEvent {
    int16_t channel;
    int16_t pitch;
    float tuning;
    float velocity; // 0..1
    int32_t length;
    int32_t noteId;
};

struct NoteOffEvent {
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};

// The other event kinds, declared so that the event record has its published size and alignment.
struct DataEvent {
    uint32_t size;
    uint32_t type;
    const uint8_t* bytes;
};
struct PolyPressureEvent {
    int16_t channel;
    int16_t pitch;
    float pressure;
    int32_t noteId;
};
struct NoteExpressionValueEvent {
    uint32_t typeId;
    int32_t noteId;
    double value;
};
struct NoteExpressionTextEvent {
    uint32_t typeId;
    int32_t noteId;
    uint32_t textLen;
    const char16* text;
};
struct ChordEvent {
    int16_t root;
    int16_t bassNote;
    int16_t mask;
    uint16_t textLen;
    const char16* text;
};
struct ScaleEvent {
    int16_t root;
    int16_t mask;
    uint16_t textLen;
    const char16* text;
};
struct LegacyMIDICCOutEvent {
    uint8_t controlNumber;
    int8_t channel;
    int8_t value;
    int8_t value2;
};

struct Event {
    enum Type : uint16_t {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        kLegacyMIDICCOutEvent = 65535,
    };
    int32_t busIndex;
    int32_t sampleOffset; // from the start of the block
    double ppqPosition;
    uint16_t flags;
    uint16_t type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
        ChordEvent chord;
        ScaleEvent scale;
        LegacyMIDICCOutEvent midiCCOut;
    };
};

class IEventList : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

    virtual int32_t VST3_CALL getEventCount() = 0;
    virtual tresult VST3_CALL getEvent(int32_t index, Event& event) = 0;
    virtual tresult VST3_CALL addEvent(Event& event) = 0;
};

// Everything one process call carries.
struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

    virtual tresult VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                                 SpeakerArrangement* outputs, int32_t numOuts) = 0;
    virtual tresult VST3_CALL getBusArrangement(int32_t direction, int32_t index,
                                                SpeakerArrangement& arrangement) = 0;
    virtual tresult VST3_CALL canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t VST3_CALL getLatencySamples() = 0;
    virtual tresult VST3_CALL setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult VST3_CALL setProcessing(TBool state) = 0;
    virtual tresult VST3_CALL process(ProcessData& data) = 0;
    virtual uint32_t VST3_CALL getTailSamples() = 0;
};

// What of the transport the processor needs; hosts may leave out what is not asked for.
class IProcessContextRequirements : public FUnknown {
public:
    static constexpr Uid iid = Uid::fromWords(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
    enum Flags : uint32_t { kNeedTempo = 1 << 6 };

    virtual uint32_t VST3_CALL getProcessContextRequirements() = 0;
};

// Layouts: the same on every target except where a pointer is inside.
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, busType) == 268);
static_assert(sizeof(RoutingInfo) == 12);
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(sizeof(ProcessContext) == 112);
static_assert(offsetof(ProcessContext, tempo) == 72 && offsetof(ProcessContext, chord) == 88);
static_assert(offsetof(ProcessContext, samplesToNextClock) == 104);
static_assert(sizeof(NoteOnEvent) == 20 && sizeof(NoteOffEvent) == 16);
static_assert(offsetof(Event, ppqPosition) == 8 && offsetof(Event, type) == 18);
static_assert(offsetof(Event, noteOn) == 24 && sizeof(Event) == 48);
static_assert(offsetof(ProcessData, inputs) == (sizeof(void*) == 8 ? 24 : 20));
static_assert(sizeof(ProcessData) == (sizeof(void*) == 8 ? 80 : 48));

} // namespace vst3

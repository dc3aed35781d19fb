// SPDX-License-Identifier: MIT
// The CLAP binary interface, core records: the module entry, the plug-in factory, the plug-in
// and host records, events, the process record, audio buffers and byte streams. Written from the
// interface's published facts; the names are this project's own. Every record's size and the
// offsets a host reads are pinned below for 32-bit and 64-bit builds (doubles and 64-bit integers
// are 8-byte aligned on every target the project builds: Linux x86_64, Windows i686 and x86_64).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define CLAPCALL __cdecl
#else
#define CLAPCALL
#endif

namespace clap {

using Id = uint32_t;
constexpr Id kInvalidId = UINT32_MAX;

// The interface version both sides announce; a reader accepts any major version of 1 or more.
struct Version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};
constexpr Version kVersion{1, 2, 10};
constexpr bool isCompatible(const Version& version) {
    return version.major >= 1;
}

struct Host;
struct Plugin;
struct Process;

// The one symbol a module exports, under the name "clap_entry".
struct PluginEntry {
    Version version;
    bool(CLAPCALL* init)(const char* modulePath);
    void(CLAPCALL* deinit)();
    const void*(CLAPCALL* getFactory)(const char* factoryId);
};

struct PluginDescriptor {
    Version version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* versionText;
    const char* description;
    const char* const* features; // null-terminated list
};

constexpr char kPluginFactoryId[] = "clap.plugin-factory";

struct PluginFactory {
    uint32_t(CLAPCALL* pluginCount)(const PluginFactory* factory);
    const PluginDescriptor*(CLAPCALL* descriptor)(const PluginFactory* factory, uint32_t index);
    const Plugin*(CLAPCALL* createPlugin)(const PluginFactory* factory, const Host* host,
                                          const char* pluginId);
};

// What process() answers.
enum ProcessStatus : int32_t {
    kProcessError = 0,
    kProcessContinue = 1,
    kProcessContinueIfNotQuiet = 2,
    kProcessTail = 3,
    kProcessSleep = 4,
};

struct Plugin {
    const PluginDescriptor* descriptor;
    void* pluginData; // the plug-in's own pointer
    bool(CLAPCALL* init)(const Plugin* plugin);
    void(CLAPCALL* destroy)(const Plugin* plugin);
    bool(CLAPCALL* activate)(const Plugin* plugin, double sampleRate, uint32_t minFrames,
                             uint32_t maxFrames);
    void(CLAPCALL* deactivate)(const Plugin* plugin);
    bool(CLAPCALL* startProcessing)(const Plugin* plugin);
    void(CLAPCALL* stopProcessing)(const Plugin* plugin);
    void(CLAPCALL* reset)(const Plugin* plugin);
    int32_t(CLAPCALL* process)(const Plugin* plugin, const Process* process);
    const void*(CLAPCALL* extension)(const Plugin* plugin, const char* id);
    void(CLAPCALL* onMainThread)(const Plugin* plugin);
};

struct Host {
    Version version;
    void* hostData; // the host's own pointer
    const char* name;
    const char* vendor;
    const char* url;
    const char* versionText;
    const void*(CLAPCALL* extension)(const Host* host, const char* id);
    void(CLAPCALL* requestRestart)(const Host* host);
    void(CLAPCALL* requestProcess)(const Host* host);
    void(CLAPCALL* requestCallback)(const Host* host);
};

// Events. Every event starts with this header; size counts the whole event.
struct EventHeader {
    uint32_t size;
    uint32_t time; // sample offset in the block
    uint16_t spaceId;
    uint16_t type;
    uint32_t flags;
};
constexpr uint16_t kCoreEventSpace = 0;
constexpr uint32_t kEventIsLive = 1u << 0;
constexpr uint32_t kEventDontRecord = 1u << 1;

enum EventType : uint16_t {
    kEventNoteOn = 0,
    kEventNoteOff = 1,
    kEventNoteChoke = 2,
    kEventNoteEnd = 3,
    kEventNoteExpression = 4,
    kEventParamValue = 5,
    kEventParamMod = 6,
    kEventParamGestureBegin = 7,
    kEventParamGestureEnd = 8,
    kEventTransport = 9,
    kEventMidi = 10,
    kEventMidiSysex = 11,
    kEventMidi2 = 12,
};

struct NoteEvent {
    EventHeader header;
    int32_t noteId; // -1: any
    int16_t portIndex;
    int16_t channel; // 0..15, -1: any
    int16_t key;     // 0..127, -1: any
    double velocity; // 0..1
};

struct ParamValueEvent {
    EventHeader header;
    Id paramId;
    void* cookie;
    int32_t noteId;
    int16_t portIndex;
    int16_t channel;
    int16_t key;
    double value;
};

struct ParamGestureEvent {
    EventHeader header;
    Id paramId;
};

constexpr uint32_t kTransportHasTempo = 1u << 0;
constexpr uint32_t kTransportHasBeatsTimeline = 1u << 1;
constexpr uint32_t kTransportHasSecondsTimeline = 1u << 2;
constexpr uint32_t kTransportHasTimeSignature = 1u << 3;
constexpr uint32_t kTransportIsPlaying = 1u << 4;

// Positions are fixed point with 31 fraction bits.
struct TransportEvent {
    EventHeader header;
    uint32_t flags;
    int64_t songPositionBeats;
    int64_t songPositionSeconds;
    double tempo; // beats per minute
    double tempoIncrement;
    int64_t loopStartBeats;
    int64_t loopEndBeats;
    int64_t loopStartSeconds;
    int64_t loopEndSeconds;
    int64_t barStart;
    int32_t barNumber;
    uint16_t timeSignatureNumerator;
    uint16_t timeSignatureDenominator;
};

struct MidiEvent {
    EventHeader header;
    uint16_t portIndex;
    uint8_t data[3];
};

// The host's list of a block's events, in time order.
struct InputEvents {
    void* context;
    uint32_t(CLAPCALL* size)(const InputEvents* list);
    const EventHeader*(CLAPCALL* get)(const InputEvents* list, uint32_t index);
};

// The host's list the plug-in pushes its own events into; a full list answers false.
struct OutputEvents {
    void* context;
    bool(CLAPCALL* tryPush)(const OutputEvents* list, const EventHeader* event);
};

struct AudioBuffer {
    float** data32;
    double** data64;
    uint32_t channelCount;
    uint32_t latency;
    uint64_t constantMask;
};

struct Process {
    int64_t steadyTime; // -1: not available
    uint32_t frameCount;
    const TransportEvent* transport; // null: free running
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    uint32_t audioInputCount;
    uint32_t audioOutputCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

// Byte streams for state: each call moves up to size bytes and answers how many it moved, 0 at
// the end of an input stream, or a negative number on an error.
struct InputStream {
    void* context;
    int64_t(CLAPCALL* read)(const InputStream* stream, void* buffer, uint64_t size);
};

struct OutputStream {
    void* context;
    int64_t(CLAPCALL* write)(const OutputStream* stream, const void* buffer, uint64_t size);
};

// Fixed text capacities of the records that carry texts.
constexpr uint32_t kNameSize = 256;
constexpr uint32_t kPathSize = 1024;

namespace layout {
constexpr std::size_t P = sizeof(void*);
constexpr bool wide = P == 8;
static_assert(P == 4 || P == 8);

static_assert(sizeof(Version) == 12);
static_assert(sizeof(PluginEntry) == (wide ? 40 : 24));
static_assert(offsetof(PluginEntry, init) == (wide ? 16 : 12));
static_assert(offsetof(PluginEntry, getFactory) == (wide ? 32 : 20));
static_assert(sizeof(PluginDescriptor) == (wide ? 88 : 48));
static_assert(offsetof(PluginDescriptor, id) == (wide ? 16 : 12));
static_assert(offsetof(PluginDescriptor, features) == (wide ? 80 : 44));
static_assert(sizeof(PluginFactory) == 3 * P);
static_assert(sizeof(Plugin) == 12 * P);
static_assert(offsetof(Plugin, process) == 9 * P);
static_assert(offsetof(Plugin, onMainThread) == 11 * P);
static_assert(sizeof(Host) == (wide ? 88 : 48));
static_assert(offsetof(Host, extension) == (wide ? 56 : 32));
static_assert(offsetof(Host, requestCallback) == (wide ? 80 : 44));

static_assert(sizeof(EventHeader) == 16);
static_assert(offsetof(EventHeader, time) == 4);
static_assert(offsetof(EventHeader, spaceId) == 8);
static_assert(offsetof(EventHeader, type) == 10);
static_assert(offsetof(EventHeader, flags) == 12);
static_assert(sizeof(NoteEvent) == 40);
static_assert(offsetof(NoteEvent, key) == 24);
static_assert(offsetof(NoteEvent, velocity) == 32);
static_assert(sizeof(ParamValueEvent) == (wide ? 56 : 48));
static_assert(offsetof(ParamValueEvent, cookie) == (wide ? 24 : 20));
static_assert(offsetof(ParamValueEvent, noteId) == (wide ? 32 : 24));
static_assert(offsetof(ParamValueEvent, value) == (wide ? 48 : 40));
static_assert(sizeof(ParamGestureEvent) == 20);
static_assert(sizeof(TransportEvent) == 104);
static_assert(offsetof(TransportEvent, songPositionBeats) == 24);
static_assert(offsetof(TransportEvent, tempo) == 40);
static_assert(offsetof(TransportEvent, barNumber) == 96);
static_assert(offsetof(TransportEvent, timeSignatureDenominator) == 102);
static_assert(sizeof(MidiEvent) == 24);
static_assert(offsetof(MidiEvent, data) == 18);
static_assert(sizeof(InputEvents) == 3 * P);
static_assert(sizeof(OutputEvents) == 2 * P);
static_assert(sizeof(AudioBuffer) == (wide ? 32 : 24));
static_assert(offsetof(AudioBuffer, channelCount) == 2 * P);
static_assert(offsetof(AudioBuffer, constantMask) == (wide ? 24 : 16));
static_assert(sizeof(Process) == (wide ? 64 : 40));
static_assert(offsetof(Process, frameCount) == 8);
static_assert(offsetof(Process, transport) == (wide ? 16 : 12));
static_assert(offsetof(Process, audioInputCount) == (wide ? 40 : 24));
static_assert(offsetof(Process, inEvents) == (wide ? 48 : 32));
static_assert(offsetof(Process, outEvents) == (wide ? 56 : 36));
static_assert(sizeof(InputStream) == 2 * P);
static_assert(sizeof(OutputStream) == 2 * P);
} // namespace layout

} // namespace clap

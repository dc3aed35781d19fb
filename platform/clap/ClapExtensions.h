// SPDX-License-Identifier: MIT
// The CLAP extensions Kestra serves or asks its host for: audio ports, note ports, parameters,
// state, the editor window, timers, latency, tail, state dirtiness and thread checks. Each
// extension is a record of functions found by its id through the plug-in's or the host's
// extension query. Written from the interface's published facts; sizes are pinned below.
#pragma once

#include "platform/clap/ClapAbi.h"

namespace clap {

// Audio ports.
constexpr char kExtAudioPorts[] = "clap.audio-ports";
constexpr char kPortStereo[] = "stereo";
constexpr uint32_t kAudioPortIsMain = 1u << 0;

struct AudioPortInfo {
    Id id;
    char name[kNameSize];
    uint32_t flags;
    uint32_t channelCount;
    const char* portType;
    Id inPlacePair; // the port the host may share a buffer with, or kInvalidId
};

struct PluginAudioPorts {
    uint32_t(CLAPCALL* count)(const Plugin* plugin, bool isInput);
    bool(CLAPCALL* get)(const Plugin* plugin, uint32_t index, bool isInput, AudioPortInfo* info);
};

// Note ports.
constexpr char kExtNotePorts[] = "clap.note-ports";
constexpr uint32_t kNoteDialectClap = 1u << 0;
constexpr uint32_t kNoteDialectMidi = 1u << 1;
constexpr uint32_t kNoteDialectMidiMpe = 1u << 2;
constexpr uint32_t kNoteDialectMidi2 = 1u << 3;

struct NotePortInfo {
    Id id;
    uint32_t supportedDialects;
    uint32_t preferredDialect;
    char name[kNameSize];
};

struct PluginNotePorts {
    uint32_t(CLAPCALL* count)(const Plugin* plugin, bool isInput);
    bool(CLAPCALL* get)(const Plugin* plugin, uint32_t index, bool isInput, NotePortInfo* info);
};

// Parameters. A stepped parameter's value is an integer (the host truncates toward zero).
constexpr char kExtParams[] = "clap.params";
constexpr uint32_t kParamIsStepped = 1u << 0;
constexpr uint32_t kParamIsPeriodic = 1u << 1;
constexpr uint32_t kParamIsHidden = 1u << 2;
constexpr uint32_t kParamIsReadonly = 1u << 3;
constexpr uint32_t kParamIsBypass = 1u << 4;
constexpr uint32_t kParamIsAutomatable = 1u << 5;
constexpr uint32_t kParamIsModulatable = 1u << 10;
constexpr uint32_t kParamRequiresProcess = 1u << 15;
constexpr uint32_t kParamIsEnum = 1u << 16;

struct ParamInfo {
    Id id;
    uint32_t flags;
    void* cookie;
    char name[kNameSize];
    char module[kPathSize];
    double minValue;
    double maxValue;
    double defaultValue;
};

struct PluginParams {
    uint32_t(CLAPCALL* count)(const Plugin* plugin);
    bool(CLAPCALL* info)(const Plugin* plugin, uint32_t index, ParamInfo* info);
    bool(CLAPCALL* value)(const Plugin* plugin, Id paramId, double* value);
    bool(CLAPCALL* valueToText)(const Plugin* plugin, Id paramId, double value, char* text,
                                uint32_t capacity);
    bool(CLAPCALL* textToValue)(const Plugin* plugin, Id paramId, const char* text, double* value);
    // Parameter events outside process(): from the main thread while inactive, else from the
    // audio thread; never while process() runs.
    void(CLAPCALL* flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

constexpr uint32_t kParamRescanValues = 1u << 0;
constexpr uint32_t kParamRescanText = 1u << 1;
constexpr uint32_t kParamRescanInfo = 1u << 2;
constexpr uint32_t kParamRescanAll = 1u << 3;

struct HostParams {
    void(CLAPCALL* rescan)(const Host* host, uint32_t flags);
    void(CLAPCALL* clear)(const Host* host, Id paramId, uint32_t flags);
    // Asks for a process() or flush() call soon; never called from the audio thread.
    void(CLAPCALL* requestFlush)(const Host* host);
};

// State.
constexpr char kExtState[] = "clap.state";

struct PluginState {
    bool(CLAPCALL* save)(const Plugin* plugin, const OutputStream* stream);
    bool(CLAPCALL* load)(const Plugin* plugin, const InputStream* stream);
};

struct HostState {
    void(CLAPCALL* markDirty)(const Host* host);
};

// The editor window. Sizes are physical pixels for the X11 and win32 window systems.
constexpr char kExtGui[] = "clap.gui";
constexpr char kWindowApiX11[] = "x11";
constexpr char kWindowApiWin32[] = "win32";

struct Window {
    const char* api;
    union {
        unsigned long x11; // an X11 window id
        void* win32;       // an HWND
        void* pointer;
    };
};

struct GuiResizeHints {
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    uint32_t aspectRatioWidth;
    uint32_t aspectRatioHeight;
};

struct PluginGui {
    bool(CLAPCALL* isApiSupported)(const Plugin* plugin, const char* api, bool isFloating);
    bool(CLAPCALL* preferredApi)(const Plugin* plugin, const char** api, bool* isFloating);
    bool(CLAPCALL* create)(const Plugin* plugin, const char* api, bool isFloating);
    void(CLAPCALL* destroy)(const Plugin* plugin);
    bool(CLAPCALL* setScale)(const Plugin* plugin, double scale);
    bool(CLAPCALL* size)(const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool(CLAPCALL* canResize)(const Plugin* plugin);
    bool(CLAPCALL* resizeHints)(const Plugin* plugin, GuiResizeHints* hints);
    bool(CLAPCALL* adjustSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool(CLAPCALL* setSize)(const Plugin* plugin, uint32_t width, uint32_t height);
    bool(CLAPCALL* setParent)(const Plugin* plugin, const Window* window);
    bool(CLAPCALL* setTransient)(const Plugin* plugin, const Window* window);
    void(CLAPCALL* suggestTitle)(const Plugin* plugin, const char* title);
    bool(CLAPCALL* show)(const Plugin* plugin);
    bool(CLAPCALL* hide)(const Plugin* plugin);
};

struct HostGui {
    void(CLAPCALL* resizeHintsChanged)(const Host* host);
    bool(CLAPCALL* requestResize)(const Host* host, uint32_t width, uint32_t height);
    bool(CLAPCALL* requestShow)(const Host* host);
    bool(CLAPCALL* requestHide)(const Host* host);
    void(CLAPCALL* closed)(const Host* host, bool wasDestroyed);
};

// Timers the host runs on its main thread.
constexpr char kExtTimerSupport[] = "clap.timer-support";

struct PluginTimerSupport {
    void(CLAPCALL* onTimer)(const Plugin* plugin, Id timerId);
};

struct HostTimerSupport {
    bool(CLAPCALL* registerTimer)(const Host* host, uint32_t periodMs, Id* timerId);
    bool(CLAPCALL* unregisterTimer)(const Host* host, Id timerId);
};

// Latency in samples.
constexpr char kExtLatency[] = "clap.latency";

struct PluginLatency {
    uint32_t(CLAPCALL* get)(const Plugin* plugin);
};

struct HostLatency {
    void(CLAPCALL* changed)(const Host* host);
};

// Tail in samples; INT32_MAX or more means an endless tail.
constexpr char kExtTail[] = "clap.tail";

struct PluginTail {
    uint32_t(CLAPCALL* get)(const Plugin* plugin);
};

struct HostTail {
    void(CLAPCALL* changed)(const Host* host);
};

// Which thread is calling, as the host sees it.
constexpr char kExtThreadCheck[] = "clap.thread-check";

struct HostThreadCheck {
    bool(CLAPCALL* isMainThread)(const Host* host);
    bool(CLAPCALL* isAudioThread)(const Host* host);
};

// Plug-in features the descriptor lists.
constexpr char kFeatureAudioEffect[] = "audio-effect";
constexpr char kFeatureStereo[] = "stereo";
constexpr char kFeatureGlitch[] = "glitch";

namespace layout {
static_assert(sizeof(AudioPortInfo) == (wide ? 288 : 276));
static_assert(offsetof(AudioPortInfo, flags) == 260);
static_assert(offsetof(AudioPortInfo, portType) == (wide ? 272 : 268));
static_assert(offsetof(AudioPortInfo, inPlacePair) == (wide ? 280 : 272));
static_assert(sizeof(PluginAudioPorts) == 2 * P);
static_assert(sizeof(NotePortInfo) == 268);
static_assert(offsetof(NotePortInfo, name) == 12);
static_assert(sizeof(PluginNotePorts) == 2 * P);
static_assert(sizeof(ParamInfo) == 1320);
static_assert(offsetof(ParamInfo, cookie) == 8);
static_assert(offsetof(ParamInfo, name) == (wide ? 16 : 12));
static_assert(offsetof(ParamInfo, module) == (wide ? 272 : 268));
static_assert(offsetof(ParamInfo, minValue) == 1296);
static_assert(offsetof(ParamInfo, defaultValue) == 1312);
static_assert(sizeof(PluginParams) == 6 * P);
static_assert(sizeof(HostParams) == 3 * P);
static_assert(sizeof(PluginState) == 2 * P);
static_assert(sizeof(HostState) == P);
static_assert(sizeof(Window) == 2 * P);
static_assert(offsetof(Window, x11) == P);
static_assert(sizeof(GuiResizeHints) == 12);
static_assert(offsetof(GuiResizeHints, aspectRatioWidth) == 4);
static_assert(sizeof(PluginGui) == 15 * P);
static_assert(offsetof(PluginGui, setParent) == 10 * P);
static_assert(sizeof(HostGui) == 5 * P);
static_assert(sizeof(PluginTimerSupport) == P);
static_assert(sizeof(HostTimerSupport) == 2 * P);
static_assert(sizeof(PluginLatency) == P);
static_assert(sizeof(PluginTail) == P);
static_assert(sizeof(HostThreadCheck) == 2 * P);
} // namespace layout

} // namespace clap

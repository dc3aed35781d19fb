// SPDX-License-Identifier: MIT
// The host side of the CLAP interface: loads a plug-in binary by path through its clap_entry
// symbol, offers a host record with the extensions a desktop host offers (parameters, state,
// timers, thread checks, editor, latency and tail), and wraps one plug-in instance's calls.
// The CLAP tests, the fidelity comparison and kestra-render drive the plug-in through it, exactly
// as a host does.
#pragma once

#include "platform/clap/ClapExtensions.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

// A loaded module, its entry (initialised) and its plug-in factory; deinitialises the entry and
// unloads the module when destroyed.
class ClapModule {
public:
    // Loads the module and initialises its entry; on failure answers null and says why.
    static std::unique_ptr<ClapModule> load(const std::string& path, std::string* error);
    ~ClapModule();

    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    const clap::PluginEntry& entry() const { return *pluginEntry; }
    const clap::PluginFactory& factory() const { return *pluginFactory; }
    uint32_t pluginCount() const { return pluginFactory->pluginCount(pluginFactory); }
    const clap::PluginDescriptor* descriptor(uint32_t index) const {
        return pluginFactory->descriptor(pluginFactory, index);
    }

private:
    ClapModule(void* handle, const clap::PluginEntry* entry, const clap::PluginFactory* factory);

    void* handle;
    const clap::PluginEntry* pluginEntry;
    const clap::PluginFactory* pluginFactory;
};

// Any one of the events the harness sends or receives, stored whole so a list is plain data.
union ClapEvent {
    clap::EventHeader header;
    clap::NoteEvent note;
    clap::MidiEvent midi;
    clap::ParamValueEvent paramValue;
    clap::ParamGestureEvent gesture;
    clap::TransportEvent transport;
};

// A block's input events, handed to process() or flush() as the host's list.
class ClapEventList {
public:
    ClapEventList();
    ClapEventList(const ClapEventList&) = delete;
    ClapEventList& operator=(const ClapEventList&) = delete;

    void note(uint32_t time, uint16_t type, int16_t key, double velocity = 1.0, int16_t channel = 0,
              int32_t noteId = -1);
    void midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
    void param(uint32_t time, clap::Id id, double value, void* cookie = nullptr);
    void gesture(uint32_t time, bool begin, clap::Id id);
    // Any event as it comes (the hostile host's odd sizes, spaces, types and fields).
    void add(const ClapEvent& event) { events.push_back(event); }
    void clear() { events.clear(); }
    std::size_t size() const { return events.size(); }

    const clap::InputEvents* list() const { return &record; }

private:
    static uint32_t CLAPCALL sizeOf(const clap::InputEvents* list);
    static const clap::EventHeader* CLAPCALL get(const clap::InputEvents* list, uint32_t index);

    std::vector<ClapEvent> events;
    clap::InputEvents record;
};

// What the plug-in pushes back: a fixed capacity, so pushing during process() allocates nothing.
class ClapOutputList {
public:
    explicit ClapOutputList(std::size_t capacity = 1024);
    ClapOutputList(const ClapOutputList&) = delete;
    ClapOutputList& operator=(const ClapOutputList&) = delete;

    void clear() { count = 0; }
    std::span<const ClapEvent> events() const { return {storage.data(), count}; }
    const clap::OutputEvents* list() const { return &record; }

private:
    static bool CLAPCALL tryPush(const clap::OutputEvents* list, const clap::EventHeader* event);

    std::vector<ClapEvent> storage;
    std::size_t count = 0;
    clap::OutputEvents record;
};

// The host record and what the host offers behind it. Requests and reports from the plug-in are
// counted; timers are remembered and fired when a test says so (fireTimers). The thread that
// builds the host is its main thread; ClapInstance marks its process and active flush calls as
// the audio thread.
class ClapHost {
public:
    // What the host offers; a host without an extension answers null for it.
    struct Offers {
        bool params = true;
        bool state = true;
        bool timerSupport = true;
        bool threadCheck = true;
        bool gui = true;
        bool latency = true;
        bool tail = true;
    };

    explicit ClapHost(Offers offers);
    ClapHost() : ClapHost(Offers{}) {}

    ClapHost(const ClapHost&) = delete;
    ClapHost& operator=(const ClapHost&) = delete;

    const clap::Host* record() const { return &host; }

    // Counters of the plug-in's calls into the host.
    std::atomic<int> flushRequests{0};
    std::atomic<int> processRequests{0};
    std::atomic<int> restartRequests{0};
    std::atomic<int> callbackRequests{0};
    std::atomic<int> dirtyMarks{0};
    std::atomic<int> rescans{0};
    std::atomic<int> resizeRequests{0};
    std::atomic<int> tailChanges{0};
    // Calls made from the wrong thread: main-thread-only host calls from an audio thread,
    // request_flush from an audio thread and tail.changed from any other (the interface forbids
    // them).
    std::atomic<int> wrongThreadCalls{0};

    struct Timer {
        clap::Id id;
        uint32_t periodMs;
    };
    const std::vector<Timer>& timers() const { return registeredTimers; }
    // Calls on_timer for every registered timer, as the host's main-thread loop would.
    void fireTimers(const clap::Plugin* plugin) const;

    static bool onAudioThread();
    bool onMainThread() const { return std::this_thread::get_id() == mainThread; }

    // Scopes a call as the host's audio thread (or, given false, as not the audio thread).
    class AudioScope {
    public:
        explicit AudioScope(bool audio = true);
        ~AudioScope();
        AudioScope(const AudioScope&) = delete;
        AudioScope& operator=(const AudioScope&) = delete;

    private:
        bool previous;
    };

private:
    static ClapHost& of(const clap::Host* host);
    void checkMainThread();
    static const void* CLAPCALL extension(const clap::Host* host, const char* id);

    Offers offers;
    std::thread::id mainThread;
    clap::Host host;
    std::vector<Timer> registeredTimers;
    clap::Id nextTimer = 1;

    static const clap::HostParams paramsExtension;
    static const clap::HostState stateExtension;
    static const clap::HostTimerSupport timerExtension;
    static const clap::HostThreadCheck threadCheckExtension;
    static const clap::HostGui guiExtension;
    static const clap::HostLatency latencyExtension;
    static const clap::HostTail tailExtension;
};

// One plug-in instance made by a module's factory for a host: created, initialised, and destroyed
// with this object. Extension pointers are null when the plug-in does not offer them.
class ClapInstance {
public:
    // Creates and initialises the plug-in with this id; answers null (and why) on failure.
    static std::unique_ptr<ClapInstance> create(const ClapModule& module, ClapHost& host,
                                                const char* pluginId, std::string* error);
    ~ClapInstance();

    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    const clap::Plugin* plugin() const { return instance; }
    ClapHost& host() const { return owner; }

    const clap::PluginAudioPorts* audioPorts = nullptr;
    const clap::PluginNotePorts* notePorts = nullptr;
    const clap::PluginParams* params = nullptr;
    const clap::PluginState* state = nullptr;
    const clap::PluginGui* gui = nullptr;
    const clap::PluginTimerSupport* timerSupport = nullptr;
    const clap::PluginLatency* latency = nullptr;
    const clap::PluginTail* tail = nullptr;

    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    bool active() const { return isActive; }
    bool processing() const { return isProcessing; }

    // One block: two input and two output channels (they may be the same buffers), the block's
    // events and, when given, the transport. The plug-in's own events land in output().
    int32_t process(float* const* inputs, float* const* outputs, uint32_t frames,
                    const ClapEventList& events, const clap::TransportEvent* transport = nullptr);
    // Parameter events outside process(); as the audio thread while active.
    void flush(const ClapEventList& events);
    ClapOutputList& output() { return pushed; }

    // Parameters by index and id.
    uint32_t paramCount() const;
    bool paramInfo(uint32_t index, clap::ParamInfo* info) const;
    bool paramValue(clap::Id id, double* value) const;
    std::string paramText(clap::Id id, double value) const;

    // State through the host's streams. A save writes at most writeLimit bytes per call (the
    // plug-in must keep writing); a load hands at most readLimit bytes per read and, when
    // failAfter is reached, answers the next read with an error.
    bool saveState(std::vector<uint8_t>* bytes, std::size_t writeLimit = SIZE_MAX) const;
    bool loadState(std::span<const uint8_t> bytes, std::size_t readLimit = SIZE_MAX,
                   std::size_t failAfter = SIZE_MAX) const;

    // A transport record at this tempo, playing from the start of the song.
    static clap::TransportEvent transportAt(double tempo);

private:
    ClapInstance(ClapHost& host, const clap::Plugin* instance);
    template <class Extension> const Extension* find(const char* id) const;

    ClapHost& owner;
    const clap::Plugin* instance;
    bool isActive = false;
    bool isProcessing = false;
    ClapOutputList pushed;
};

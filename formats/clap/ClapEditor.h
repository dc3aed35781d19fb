// SPDX-License-Identifier: MIT
// The editor window of a CLAP instance, embedded in the host's window (X11 on Linux, win32 on
// Windows), and the way back for its edits. The host's timer (about 30 per second) drives the
// editor's idle where the host offers timers; each gesture of the editor (plugin/EditGestures.h)
// becomes a gesture begin, values and a gesture end that process() or flush() hands to the host,
// with a request for a flush when the instance is not processing. Every call here comes from the
// host's main thread.
#pragma once

#include "formats/clap/ClapParameters.h"
#include "formats/clap/EditQueue.h"
#include "platform/clap/ClapExtensions.h"
#include "plugin/PluginEditor.h"

#include <atomic>

class ClapEditor : public EditSink {
public:
#ifdef _WIN32
    static constexpr const char* kWindowApi = clap::kWindowApiWin32;
#else
    static constexpr const char* kWindowApi = clap::kWindowApiX11;
#endif

    ClapEditor(PluginEditor& instance, const ClapParameters& parameters,
               const std::atomic<bool>& processing);
    ~ClapEditor() override;

    ClapEditor(const ClapEditor&) = delete;
    ClapEditor& operator=(const ClapEditor&) = delete;

    // Takes what the host offers (from the plug-in's init).
    void connect(const clap::Host* host);

    bool isApiSupported(const char* api, bool floating) const;
    bool create(const char* api, bool floating);
    void destroy();
    bool size(uint32_t* width, uint32_t* height) const;
    bool setSize(uint32_t width, uint32_t height) const;
    bool setParent(const clap::Window* window);
    bool show();
    bool hide();
    void onTimer(clap::Id timer);

    // Reader side of the edits (audio thread in process, or whoever flushes): pushes them to the
    // host's list in order, as far as the list takes them.
    void sendEdits(const clap::OutputEvents& out);

    // EditSink: the editor's gestures, on the main thread.
    void beginGesture(int32_t index) override;
    void changeValue(int32_t index, float value) override;
    void endGesture(int32_t index) override;

private:
    void post(const ParameterEdit& edit);

    PluginEditor& instance;
    const ClapParameters& parameters;
    const std::atomic<bool>& processing;
    const clap::Host* host = nullptr;
    const clap::HostParams* hostParams = nullptr;
    const clap::HostTimerSupport* hostTimers = nullptr;
    EditQueue edits;
    bool created = false;
    bool open = false;
    bool timerRunning = false;
    clap::Id timer = clap::kInvalidId;
};

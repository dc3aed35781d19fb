// SPDX-License-Identifier: MIT
// The editor window of a CLAP instance, embedded in the host's window (X11 on Linux, win32 on
// Windows), and the way back for its edits. The host's timer (about 30 per second) drives the
// editor's idle where the host offers timers; each user edit becomes a gesture begin, values
// and a gesture end that process() or flush() hands to the host, with a request for a flush when
// the instance is not processing. Every call here comes from the host's main thread.
#pragma once

#include "core/RepeatInstance.h"
#include "formats/clap/ClapParameters.h"
#include "formats/clap/EditQueue.h"
#include "platform/clap/ClapExtensions.h"

#include <array>
#include <atomic>

class ClapEditor : public EditorHost {
public:
    static constexpr uint32_t kIdlePeriodMs = 30;
#ifdef _WIN32
    static constexpr const char* kWindowApi = clap::kWindowApiWin32;
#else
    static constexpr const char* kWindowApi = clap::kWindowApiX11;
#endif

    ClapEditor(RepeatInstance& instance, const ClapParameters& parameters,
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

    // EditorHost: the editor's edits, on the main thread.
    void beginEdit(int32_t index) override;
    void performEdit(int32_t index, float value) override;
    void endEdit(int32_t index) override;

private:
    void post(const ParameterEdit& edit);

    RepeatInstance& instance;
    const ClapParameters& parameters;
    const std::atomic<bool>& processing;
    const clap::Host* host = nullptr;
    const clap::HostParams* hostParams = nullptr;
    const clap::HostTimerSupport* hostTimers = nullptr;
    EditQueue edits;
    // Which parameters are inside a gesture the editor began.
    std::array<bool, kNumParams> editing{};
    bool created = false;
    bool open = false;
    bool timerRunning = false;
    clap::Id timer = clap::kInvalidId;
};

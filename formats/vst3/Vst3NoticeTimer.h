// SPDX-License-Identifier: MIT
// A one-shot timer on the host's run loop (Linux hosts offer one in their context) that tells
// the host of the plug-in's notices just after the host call that caused them has returned: a
// host that holds its own locks in that call (Ardour, around setParamNormalized) must not be
// called back from inside it, and one that caches parameter values (JUCE hosts) should hear of a
// program's new values before its next call. Without a run loop (Windows, or a host that offers
// none) nothing is scheduled and the notices wait for the editor's timer and the next block.
//
// Threads: the host's user-interface thread.
#pragma once

#include "platform/vst3/Vst3View.h"

#include <functional>

namespace kestra_vst3 {

class Vst3NoticeTimer final : public vst3::ITimerHandler {
public:
    explicit Vst3NoticeTimer(std::function<void()> deliver) : deliver(std::move(deliver)) {}
    ~Vst3NoticeTimer();
    Vst3NoticeTimer(const Vst3NoticeTimer&) = delete;
    Vst3NoticeTimer& operator=(const Vst3NoticeTimer&) = delete;

    // Takes the run loop of the host's context, if it has one; null forgets it.
    void useHost(vst3::FUnknown* context);
    // Calls deliver once, from the run loop, as soon as the current host call has returned.
    void schedule();

    // FUnknown: the object lives as long as its owner, so it counts no references.
    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_CALL addRef() override { return 1; }
    uint32_t VST3_CALL release() override { return 1; }
    // ITimerHandler
    void VST3_CALL onTimer() override;

private:
    void stop();

    std::function<void()> deliver;
    vst3::IRunLoop* runLoop = nullptr; // one reference held
    bool scheduled = false;
};

} // namespace kestra_vst3

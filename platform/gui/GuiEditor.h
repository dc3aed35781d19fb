// SPDX-License-Identifier: MIT
// The editor base of the toolkit: an editor with a frame, the rectangle it asks its host for,
// the update flag and the idle pacing of modal mouse loops. It knows no plug-in format: the
// owner opens, idles and closes it, and hears of idle passes through idleHost.
//
// Threads: postUpdate may come from any thread (parameter automation); it only sets an atomic
// flag. Everything else runs on the host's user-interface thread.
#pragma once

#include "platform/gui/GuiTypes.h"

#include <atomic>
#include <cstdint>

class CFrame;

// How knobs follow a drag: around their centre, or by straight moves (right or up raises).
enum CKnobMode { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

// A millisecond clock that can sleep; the editor's idle pacing reads it, tests inject their own.
class IdleClock {
public:
    virtual ~IdleClock() = default;
    virtual uint32_t milliseconds() = 0;
    virtual void sleep(uint32_t milliseconds) = 0;
};

// The steady clock of the machine.
IdleClock& systemIdleClock();

constexpr uint32_t kIdleNapMs = 4;        // nap when called before the next idle time
constexpr uint32_t kIdleSkipMs = 50;      // after the nap, return when more than this remains
constexpr uint32_t kIdleIntervalMs = 100; // the next idle time after an idle pass

// What doIdleStuff does when called at now with the next idle time due at nextIdle: whether it
// naps kIdleNapMs first (called early), and whether it then runs an idle pass (not more than
// kIdleSkipMs remained). Times are wrapping 32-bit milliseconds.
struct IdleDecision {
    bool nap;
    bool runIdle;
    constexpr bool operator==(const IdleDecision&) const = default;
};
constexpr IdleDecision decideIdle(uint32_t now, uint32_t nextIdle) {
    const int32_t remaining = int32_t(nextIdle - now);
    if (remaining <= 0)
        return {false, true};
    return {true, remaining <= int32_t(kIdleSkipMs)};
}

class GuiEditor {
public:
    GuiEditor();
    virtual ~GuiEditor();
    GuiEditor(const GuiEditor&) = delete;
    GuiEditor& operator=(const GuiEditor&) = delete;

    // The editor's rectangle, which the derived editor sets.
    const CRect& getRect() const { return rect; }
    // Records the parent window (an X11 Window id or an HWND); the derived editor builds its
    // frame.
    virtual bool open(void* parentWindow);
    virtual void close();
    // Clears the update flag and, if it was set, calls update; then lets the frame redraw its
    // dirty views.
    virtual void idle();

    virtual void update() {}
    // Asks for an update at the next idle.
    virtual void postUpdate() { updateFlag.store(true, std::memory_order_relaxed); }

    void setKnobMode(int mode) { knobMode = mode; }
    int getKnobMode() const { return knobMode; }

    // Lets the host and the editor breathe while a view holds the user-interface thread in a
    // mouse loop. Called before the next idle time, it naps kIdleNapMs and returns when more than
    // kIdleSkipMs remained; otherwise it runs idle (window events, paint), sets the next idle
    // time kIdleIntervalMs ahead and calls idleHost.
    void doIdleStuff();

    // The first call after this (or after construction or open) runs an idle pass at once.
    void setIdleClock(IdleClock& clock);
    CFrame* getFrame() const { return frame; }
    void* getParentWindow() const { return systemWindow; }

protected:
    // After each idle pass of doIdleStuff: lets the host run its own idle work. Nothing here.
    virtual void idleHost() {}

    CRect rect;
    CFrame* frame = nullptr;

private:
    void* systemWindow = nullptr;
    std::atomic<bool> updateFlag{false};
    int knobMode = kCircularMode;
    IdleClock* idleClock;
    uint32_t nextIdleTime;
};

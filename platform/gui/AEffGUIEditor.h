// The editor base of the toolkit: the effect's editor with a frame, the host's rectangle, the
// update flag and the idle pacing of modal mouse loops.
//
// Threads: postUpdate may come from any thread (parameter automation); it only sets an atomic
// flag. Everything else runs on the host's user-interface thread.
#pragma once

#include "platform/vst2/AEffEditor.h"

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

class AEffGUIEditor : public AEffEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    // Answers the editor's rect, which the derived editor sets.
    bool getRect(ERect** rect) override;
    // Records the parent window; the derived editor builds its frame.
    bool open(void* parentWindow) override;
    void close() override;
    // Clears the update flag and, if it was set, calls update; then lets the frame redraw its
    // dirty views.
    void idle() override;

    virtual void update() {}
    // Asks for an update at the next idle.
    virtual void postUpdate() { updateFlag.store(true, std::memory_order_relaxed); }

    void setKnobMode(int mode) { knobMode = mode; }
    int getKnobMode() const { return knobMode; }

    // Lets the host and the editor breathe while a view holds the user-interface thread in a
    // mouse loop. Called before the next idle time, it naps kIdleNapMs and returns when more than
    // kIdleSkipMs remained; otherwise it runs idle (window events, paint), sets the next idle
    // time kIdleIntervalMs ahead and gives the host its idle call (audioMasterIdle).
    void doIdleStuff();

    // The first call after this (or after construction) runs an idle pass at once.
    void setIdleClock(IdleClock& clock);
    CFrame* getFrame() const { return frame; }
    void* getParentWindow() const { return systemWindow; }

protected:
    ERect rect{};
    CFrame* frame = nullptr;

private:
    std::atomic<bool> updateFlag{false};
    int knobMode = kCircularMode;
    IdleClock* idleClock;
    uint32_t nextIdleTime;
};

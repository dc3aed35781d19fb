// SPDX-License-Identifier: MIT
#include "platform/gui/GuiEditor.h"

#include "platform/gui/CFrame.h"

#include <chrono>
#include <thread>

namespace {

class SteadyIdleClock : public IdleClock {
public:
    uint32_t milliseconds() override {
        using namespace std::chrono;
        return uint32_t(
            duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch())
                .count());
    }
    void sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

} // namespace

IdleClock& systemIdleClock() {
    static SteadyIdleClock clock;
    return clock;
}

GuiEditor::GuiEditor() : idleClock(&systemIdleClock()), nextIdleTime(idleClock->milliseconds()) {}

void GuiEditor::setIdleClock(IdleClock& clock) {
    idleClock = &clock;
    nextIdleTime = clock.milliseconds();
}

// An editor destroyed while still open (a host that never closed it) takes its frame
// along instead of leaking it.
GuiEditor::~GuiEditor() {
    delete frame;
}

// Every open starts the idle schedule again, as construction does: the first idle pass of a new
// window paints it at once, even when the last window closed less than an interval ago.
bool GuiEditor::open(void* parentWindow) {
    systemWindow = parentWindow;
    nextIdleTime = idleClock->milliseconds();
    return true;
}

void GuiEditor::close() {
    systemWindow = nullptr;
}

void GuiEditor::idle() {
    if (updateFlag.exchange(false, std::memory_order_relaxed))
        update();
    if (frame)
        frame->idle();
}

void GuiEditor::doIdleStuff() {
    const IdleDecision decision = decideIdle(idleClock->milliseconds(), nextIdleTime);
    if (decision.nap)
        idleClock->sleep(kIdleNapMs);
    if (!decision.runIdle)
        return;
    idle();
    nextIdleTime = idleClock->milliseconds() + kIdleIntervalMs;
    idleHost();
}

#include "platform/gui/AEffGUIEditor.h"

#include "platform/gui/CFrame.h"
#include "platform/vst2/AudioEffect.h"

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

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect)
    : AEffEditor(effect), idleClock(&systemIdleClock()), nextIdleTime(idleClock->milliseconds()) {}

void AEffGUIEditor::setIdleClock(IdleClock& clock) {
    idleClock = &clock;
    nextIdleTime = clock.milliseconds();
}

// An editor destroyed while still open (a host that never sent effEditClose) takes its frame
// along instead of leaking it.
AEffGUIEditor::~AEffGUIEditor() {
    delete frame;
}

bool AEffGUIEditor::getRect(ERect** answer) {
    if (!answer)
        return false;
    *answer = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow) {
    systemWindow = parentWindow;
    return true;
}

void AEffGUIEditor::close() {
    systemWindow = nullptr;
}

void AEffGUIEditor::idle() {
    if (updateFlag.exchange(false, std::memory_order_relaxed))
        update();
    if (frame)
        frame->idle();
}

void AEffGUIEditor::doIdleStuff() {
    const IdleDecision decision = decideIdle(idleClock->milliseconds(), nextIdleTime);
    if (decision.nap)
        idleClock->sleep(kIdleNapMs);
    if (!decision.runIdle)
        return;
    idle();
    nextIdleTime = idleClock->milliseconds() + kIdleIntervalMs;
    if (effect)
        effect->callHost(audioMasterIdle);
}

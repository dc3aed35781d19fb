// SPDX-License-Identifier: MIT
#include "formats/vst3/Vst3NoticeTimer.h"

namespace kestra_vst3 {

using namespace vst3;

Vst3NoticeTimer::~Vst3NoticeTimer() {
    useHost(nullptr);
}

void Vst3NoticeTimer::useHost(FUnknown* context) {
    stop();
    if (runLoop)
        runLoop->release();
    runLoop = nullptr;
    void* found = nullptr;
    if (context && context->queryInterface(IRunLoop::iid.bytes, &found) == kResultOk)
        runLoop = static_cast<IRunLoop*>(found);
}

void Vst3NoticeTimer::schedule() {
    // The shortest period a run loop takes: the callback comes at its next turn.
    constexpr uint64_t kSoonMs = 1;
    if (runLoop && !scheduled)
        scheduled = runLoop->registerTimer(this, kSoonMs) == kResultOk;
}

void Vst3NoticeTimer::onTimer() {
    if (!scheduled)
        return;
    stop();
    deliver();
}

void Vst3NoticeTimer::stop() {
    if (scheduled && runLoop)
        runLoop->unregisterTimer(this);
    scheduled = false;
}

tresult Vst3NoticeTimer::queryInterface(const TUID iid, void** object) {
    if (!object)
        return kInvalidArgument;
    *object = iid && (FUnknown::iid.matches(iid) || ITimerHandler::iid.matches(iid))
                  ? static_cast<ITimerHandler*>(this)
                  : nullptr;
    return *object ? kResultOk : kNoInterface;
}

} // namespace kestra_vst3

// SPDX-License-Identifier: MIT
// The editor in the host's window: an X11 child of the host's window on Linux, driven by a timer
// of the host's run loop (idle work and the window's events), an HWND child on Windows, driven
// by a timer of the host's window. Fixed size 400 x 275. Every call comes from the host's
// user-interface thread.
#pragma once

#include "platform/vst3/Vst3View.h"

#include <atomic>

namespace kestra_vst3 {

class Vst3Effect;

class Vst3EditorView final : public vst3::IPlugView
#if !defined(_WIN32)
    ,
                             public vst3::ITimerHandler
#endif
{
public:
    // A view of effect's editor with one reference; it holds one on the effect.
    static Vst3EditorView* create(Vst3Effect& effect);

    vst3::tresult VST3_CALL queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t VST3_CALL addRef() override;
    uint32_t VST3_CALL release() override;

    vst3::tresult VST3_CALL isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult VST3_CALL attached(void* parent, vst3::FIDString type) override;
    vst3::tresult VST3_CALL removed() override;
    vst3::tresult VST3_CALL onWheel(float) override {
        return vst3::kResultFalse;
    }
    vst3::tresult VST3_CALL onKeyDown(vst3::char16, int16_t, int16_t) override {
        return vst3::kResultFalse;
    }
    vst3::tresult VST3_CALL onKeyUp(vst3::char16, int16_t, int16_t) override {
        return vst3::kResultFalse;
    }
    vst3::tresult VST3_CALL getSize(vst3::ViewRect* size) override;
    vst3::tresult VST3_CALL onSize(vst3::ViewRect* newSize) override;
    vst3::tresult VST3_CALL onFocus(vst3::TBool) override {
        return vst3::kResultOk;
    }
    vst3::tresult VST3_CALL setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult VST3_CALL canResize() override {
        return vst3::kResultFalse;
    }
    vst3::tresult VST3_CALL checkSizeConstraint(vst3::ViewRect* rect) override;

#if !defined(_WIN32)
    void VST3_CALL onTimer() override;
#else
    void onTimer();
#endif

private:
    explicit Vst3EditorView(Vst3Effect& effect);
    ~Vst3EditorView();
    void stopTimer();

    std::atomic<uint32_t> references{1};
    Vst3Effect& effect;
    vst3::IPlugFrame* frame = nullptr; // the host's; not counted, as hosts expect
    void* parentWindow = nullptr;
    bool open = false;
#if !defined(_WIN32)
    vst3::IRunLoop* runLoop = nullptr; // one reference held while the timer runs
#endif
};

} // namespace kestra_vst3

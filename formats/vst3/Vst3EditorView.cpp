// SPDX-License-Identifier: MIT
#include "formats/vst3/Vst3EditorView.h"

#include "formats/vst3/Vst3Effect.h"

#include <cstring>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kestra_vst3 {
namespace {

#if defined(_WIN32)
constexpr const char* kPlatformType = kPlatformTypeHWND;

// The timer lives on the host's window; its id is the view, which the callback gets back.
void CALLBACK idleTimer(HWND, UINT, UINT_PTR id, DWORD) {
    reinterpret_cast<Vst3EditorView*>(id)->onTimer();
}
#else
constexpr const char* kPlatformType = kPlatformTypeX11EmbedWindowID;
#endif

} // namespace

Vst3EditorView* Vst3EditorView::create(Vst3Effect& effect) {
    return new (std::nothrow) Vst3EditorView(effect);
}

Vst3EditorView::Vst3EditorView(Vst3Effect& owner) : effect(owner) {
    static_cast<IEditController&>(effect).addRef();
}

Vst3EditorView::~Vst3EditorView() {
    removed();
    effect.viewClosed(this);
    static_cast<IEditController&>(effect).release();
}

tresult Vst3EditorView::queryInterface(const TUID iid, void** object) {
    if (!object)
        return kInvalidArgument;
    *object = nullptr;
    if (iid && (FUnknown::iid.matches(iid) || IPlugView::iid.matches(iid)))
        *object = static_cast<IPlugView*>(this);
#if !defined(_WIN32)
    else if (iid && ITimerHandler::iid.matches(iid))
        *object = static_cast<ITimerHandler*>(this);
#endif
    if (!*object)
        return kNoInterface;
    addRef();
    return kResultOk;
}

uint32_t Vst3EditorView::addRef() {
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t Vst3EditorView::release() {
    const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult Vst3EditorView::isPlatformTypeSupported(FIDString type) {
    return type && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult Vst3EditorView::attached(void* parent, FIDString type) {
    if (open || !parent || isPlatformTypeSupported(type) != kResultTrue)
        return kResultFalse;
    if (!effect.editor().openEditor(parent))
        return kResultFalse;
    open = true;
    parentWindow = parent;
#if defined(_WIN32)
    SetTimer(static_cast<HWND>(parent), reinterpret_cast<UINT_PTR>(this),
             PluginEditor::kIdleIntervalMs, &idleTimer);
#else
    // The run loop comes with the plug frame; some hosts offer it in their context instead.
    void* found = nullptr;
    for (FUnknown* source : {static_cast<FUnknown*>(frame), effect.hostContext()}) {
        if (!found && source && source->queryInterface(IRunLoop::iid.bytes, &found) != kResultOk)
            found = nullptr;
    }
    if (found) {
        runLoop = static_cast<IRunLoop*>(found);
        if (runLoop->registerTimer(this, PluginEditor::kIdleIntervalMs) != kResultOk) {
            runLoop->release();
            runLoop = nullptr;
        }
    }
#endif
    return kResultOk;
}

void Vst3EditorView::stopTimer() {
#if defined(_WIN32)
    KillTimer(static_cast<HWND>(parentWindow), reinterpret_cast<UINT_PTR>(this));
#else
    if (runLoop) {
        runLoop->unregisterTimer(this);
        runLoop->release();
        runLoop = nullptr;
    }
#endif
}

tresult Vst3EditorView::removed() {
    if (!open)
        return kResultOk;
    stopTimer();
    effect.editor().closeEditor();
    open = false;
    parentWindow = nullptr;
    return kResultOk;
}

void Vst3EditorView::onTimer() {
    if (open)
        effect.idleOnUserInterfaceThread();
}

tresult Vst3EditorView::getSize(ViewRect* size) {
    if (!size)
        return kInvalidArgument;
    const EditorSize editor = PluginEditor::editorSize();
    *size = {0, 0, editor.width, editor.height};
    return kResultOk;
}

tresult Vst3EditorView::onSize(ViewRect* newSize) {
    return newSize ? kResultOk : kInvalidArgument;
}

tresult Vst3EditorView::setFrame(IPlugFrame* newFrame) {
    frame = newFrame;
    return kResultOk;
}

tresult Vst3EditorView::checkSizeConstraint(ViewRect* rect) {
    if (!rect)
        return kInvalidArgument;
    const EditorSize editor = PluginEditor::editorSize();
    rect->right = rect->left + editor.width;
    rect->bottom = rect->top + editor.height;
    return kResultOk;
}

} // namespace kestra_vst3

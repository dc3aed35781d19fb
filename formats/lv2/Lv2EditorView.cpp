// SPDX-License-Identifier: MIT
#include "formats/lv2/Lv2EditorView.h"

#include "formats/lv2/Lv2ControlValues.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <new>

namespace {

// The window the editor made inside parent: LV2 wants it as the UI's widget. The toolkit keeps
// its window to itself, so it is found as the parent's topmost child (its newest).
uintptr_t editorWindowIn(uintptr_t parent) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    uintptr_t window = 0;
    if (XQueryTree(display, Window(parent), &root, &parentOfParent, &children, &count) && count > 0)
        window = children[count - 1];
    if (children)
        XFree(children);
    XCloseDisplay(display);
    return window;
}

} // namespace

Lv2EditorView* Lv2EditorView::create(lv2::UiWriteFunction write, lv2::UiController controller,
                                     lv2::UiWidget* widget, const lv2::Feature* const* features) {
    const lv2::Feature* parent = lv2::findFeature(features, lv2::uri::kUiParent);
    if (!write || !widget || !parent || !parent->data)
        return nullptr;
    const lv2::Feature* touch = lv2::findFeature(features, lv2::uri::kUiTouch);
    const lv2::Feature* resize = lv2::findFeature(features, lv2::uri::kUiResize);
    auto* view = new (std::nothrow) Lv2EditorView(
        write, controller, touch ? static_cast<const lv2::UiTouch*>(touch->data) : nullptr);
    if (view && !view->open(parent->data, widget,
                            resize ? static_cast<const lv2::UiResize*>(resize->data) : nullptr)) {
        delete view;
        return nullptr;
    }
    return view;
}

Lv2EditorView::Lv2EditorView(lv2::UiWriteFunction write, lv2::UiController controller,
                             const lv2::UiTouch* touch)
    : write_(write), controller_(controller), touch_(touch && touch->touch ? touch : nullptr) {
    editor_.setEditSink(this);
}

Lv2EditorView::~Lv2EditorView() {
    editor_.closeEditor();
}

bool Lv2EditorView::open(void* parent, lv2::UiWidget* widget, const lv2::UiResize* resize) {
    if (!instance_.isUsable() || !editor_.openEditor(parent))
        return false;
    const uintptr_t window = editorWindowIn(reinterpret_cast<uintptr_t>(parent));
    *widget =
        reinterpret_cast<lv2::UiWidget>(window ? window : reinterpret_cast<uintptr_t>(parent));
    if (resize && resize->resize) {
        const EditorSize size = PluginEditor::editorSize();
        resize->resize(resize->handle, size.width, size.height);
    }
    return true;
}

void Lv2EditorView::portEvent(uint32_t port, uint32_t bufferSize, uint32_t format,
                              const void* buffer) {
    if (format != lv2::kUiFloatProtocol || bufferSize != sizeof(float) || !buffer ||
        !lv2ports::isControl(port))
        return;
    const int32_t index = lv2ports::parameterOf(port);
    const float value = *static_cast<const float*>(buffer);
    instance_.core().setParameter(index,
                                  lv2values::internalOfPort(instance_.parameters(), index, value));
}

int Lv2EditorView::idle() {
    editor_.idleEditor();
    return 0;
}

void Lv2EditorView::beginGesture(int32_t index) {
    if (touch_)
        touch_->touch(touch_->handle, lv2ports::portOf(index), true);
}

void Lv2EditorView::changeValue(int32_t index, float value) {
    const float port = lv2values::portOfInternal(instance_.parameters(), index, value);
    write_(controller_, lv2ports::portOf(index), sizeof port, lv2::kUiFloatProtocol, &port);
}

void Lv2EditorView::endGesture(int32_t index) {
    if (touch_)
        touch_->touch(touch_->handle, lv2ports::portOf(index), false);
}

// SPDX-License-Identifier: MIT
// The UI module's one export, lv2ui_descriptor, and the UI descriptor's C entries: each checks
// the UI pointer and forwards to Lv2EditorView. No exception leaves them.
#include "formats/lv2/Lv2EditorView.h"
#include "plugin/Descriptor.h"

#include <cstring>

namespace {

Lv2EditorView* viewOf(lv2::UiHandle handle) {
    return static_cast<Lv2EditorView*>(handle);
}

const lv2::UiIdleInterface kIdleInterface{
    [](lv2::UiHandle handle) { return viewOf(handle) ? viewOf(handle)->idle() : 1; }};

const lv2::UiDescriptor kUiDescriptor{
    kPluginDescriptor.lv2UiUri,
    [](const lv2::UiDescriptor*, const char* pluginUri, const char*, lv2::UiWriteFunction write,
       lv2::UiController controller, lv2::UiWidget* widget,
       const lv2::Feature* const* features) -> lv2::UiHandle {
        if (!pluginUri || std::strcmp(pluginUri, kPluginDescriptor.lv2Uri) != 0)
            return nullptr;
        return Lv2EditorView::create(write, controller, widget, features);
    },
    [](lv2::UiHandle handle) { delete viewOf(handle); },
    [](lv2::UiHandle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
        if (Lv2EditorView* view = viewOf(handle))
            view->portEvent(port, size, format, buffer);
    },
    [](const char* uri) -> const void* {
        return uri && std::strcmp(uri, lv2::uri::kUiIdleInterface) == 0 ? &kIdleInterface : nullptr;
    }};

} // namespace

extern "C" __attribute__((visibility("default"))) const lv2::UiDescriptor*
lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kUiDescriptor : nullptr;
}

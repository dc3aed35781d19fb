// SPDX-License-Identifier: MIT
// The LV2 user-interface interface: the UI descriptor a UI module exports ("lv2ui_descriptor"),
// the host's write function (a UI sets a control port), and the features an embedded X11 UI
// uses: its parent window, the idle interface the host calls, touch (gesture begin and end) and
// resize.
#pragma once

#include "platform/lv2/Lv2Core.h"

#include <cstddef>
#include <cstdint>

namespace lv2 {

using UiHandle = void*;
using UiController = void*;
using UiWidget = void*;

// protocol 0: the buffer is one float, the new value of a control port.
using UiWriteFunction = void (*)(UiController controller, uint32_t port, uint32_t bufferSize,
                                 uint32_t protocol, const void* buffer);
constexpr uint32_t kUiFloatProtocol = 0;

struct UiDescriptor {
    const char* uri;
    UiHandle (*instantiate)(const UiDescriptor* descriptor, const char* pluginUri,
                            const char* bundlePath, UiWriteFunction write, UiController controller,
                            UiWidget* widget, const Feature* const* features);
    void (*cleanup)(UiHandle ui);
    // The host tells the UI a port's value (format 0: one float).
    void (*portEvent)(UiHandle ui, uint32_t port, uint32_t bufferSize, uint32_t format,
                      const void* buffer);
    const void* (*extensionData)(const char* uri);
};

using UiDescriptorFunction = const UiDescriptor* (*)(uint32_t index);
constexpr char kUiDescriptorSymbol[] = "lv2ui_descriptor";

// Extension data: the host calls idle regularly; a non-zero answer means the UI has closed.
struct UiIdleInterface {
    int (*idle)(UiHandle ui);
};

// Feature data: the UI says a control is grabbed (a gesture begins) or released.
struct UiTouch {
    void* handle;
    void (*touch)(void* handle, uint32_t port, bool grabbed);
};

// Feature data: the UI asks for a size (0 on success).
struct UiResize {
    void* handle;
    int (*resize)(void* handle, int width, int height);
};

namespace uri {
constexpr char kUiX11[] = "http://lv2plug.in/ns/extensions/ui#X11UI";
constexpr char kUiParent[] = "http://lv2plug.in/ns/extensions/ui#parent";
constexpr char kUiIdleInterface[] = "http://lv2plug.in/ns/extensions/ui#idleInterface";
constexpr char kUiTouch[] = "http://lv2plug.in/ns/extensions/ui#touch";
constexpr char kUiResize[] = "http://lv2plug.in/ns/extensions/ui#resize";
constexpr char kUiNoUserResize[] = "http://lv2plug.in/ns/extensions/ui#noUserResize";
constexpr char kUiFixedSize[] = "http://lv2plug.in/ns/extensions/ui#fixedSize";
} // namespace uri

static_assert(sizeof(UiDescriptor) == 5 * sizeof(void*));
static_assert(offsetof(UiDescriptor, portEvent) == 3 * sizeof(void*));
static_assert(sizeof(UiIdleInterface) == sizeof(void*));
static_assert(sizeof(bool) == 1);
static_assert(sizeof(UiTouch) == 2 * sizeof(void*) && offsetof(UiTouch, touch) == sizeof(void*));
static_assert(sizeof(UiResize) == 2 * sizeof(void*));

} // namespace lv2

// SPDX-License-Identifier: MIT
// The VST 3 view in a real window of the host: an X11 window on Linux (Xvfb when there is no
// display), a Win32 window on Windows. Attached, the editor is a child window inside the host's,
// of the 400 x 275 the view reports (the frame behind it is 800 x 600, as in VST 2); removed, the
// child is gone.
#include <gtest/gtest.h>

#include "tests/editor/SkinFiles.h"
#include "tests/vst3/Vst3Rig.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <X11/Xlib.h>
#endif

#include <vector>

namespace {

using namespace vst3rig;

struct ChildSize {
    int width;
    int height;
};

#ifdef _WIN32
constexpr const char* kPlatformType = "HWND";

class HostWindow {
public:
    HostWindow() {
        handle = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500,
                                 400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~HostWindow() {
        if (handle)
            DestroyWindow(handle);
    }
    bool valid() const { return handle != nullptr; }
    void* parent() const { return handle; }
    // Handles what is queued, timers included.
    void pump() {
        MSG message;
        for (int i = 0; i < 50 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    std::vector<ChildSize> children() {
        std::vector<ChildSize> sizes;
        for (HWND child = GetWindow(handle, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            RECT rect{};
            GetClientRect(child, &rect);
            sizes.push_back({int(rect.right - rect.left), int(rect.bottom - rect.top)});
        }
        return sizes;
    }

private:
    HWND handle = nullptr;
};
#else
constexpr const char* kPlatformType = "X11EmbedWindowID";

class HostWindow {
public:
    HostWindow() : display(XOpenDisplay(nullptr)) {
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 500, 400, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~HostWindow() {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    bool valid() const { return display != nullptr; }
    void* parent() const { return reinterpret_cast<void*>(window); }
    void pump() { XSync(display, False); }
    std::vector<ChildSize> children() {
        XSync(display, False);
        Window root = 0, parentWindow = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<ChildSize> sizes;
        if (!XQueryTree(display, window, &root, &parentWindow, &list, &count))
            return sizes;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, list[i], &attributes);
            sizes.push_back({attributes.width, attributes.height});
        }
        if (list)
            XFree(list);
        return sizes;
    }

private:
    Display* display;
    Window window = 0;
};
#endif

TEST(Vst3WindowTest, TheEditorIsAChildOfTheHostsWindowWhileAttached) {
    Modules modules;
    ASSERT_NE(modules.module(), nullptr) << modules.error();
    fixtures::setEnvironment("KESTRA_GUI", ""); // the platform's own window, not the headless one
    std::string error;
    auto plugin = Vst3Plugin::create(*modules.module(), &error);
    ASSERT_NE(plugin, nullptr) << error;
    HostWindow host;
    ASSERT_TRUE(host.valid()) << "no display";

    IPlugView* view = plugin->controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    PlugFrame frame;
    view->setFrame(&frame);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(view->attached(host.parent(), kPlatformType), kResultOk);
        for (int pass = 0; pass < 5; ++pass) {
            plugin->controller()->setParamNormalized(3, pass / 4.0);
            frame.fireTimers();
            host.pump();
        }
        const std::vector<ChildSize> children = host.children();
        ASSERT_EQ(children.size(), 1u) << round;
        EXPECT_EQ(children[0].width, 400);
        EXPECT_EQ(children[0].height, 275);
        ASSERT_EQ(view->removed(), kResultOk);
        host.pump();
        EXPECT_TRUE(host.children().empty()) << round;
    }
    view->release();
}

} // namespace

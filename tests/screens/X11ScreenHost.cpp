// SPDX-License-Identifier: MIT
// The screenshot host on Linux: the editor inside a top-level X11 window.
#include "tests/screens/ScreenHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <cstdlib>

namespace {

class X11HostWindow : public screenhost::HostWindow {
public:
    explicit X11HostWindow(Display* display) : display(display) {
        const int screen = DefaultScreen(display);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True; // exactly where it is asked to be
        attributes.background_pixel = BlackPixel(display, screen);
        window = XCreateWindow(display, RootWindow(display, screen), 0, 0, 100, 100, 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &attributes);
        XStoreName(display, window, "Kestra");
        XMapRaised(display, window);
        XSync(display, False);
    }
    ~X11HostWindow() override {
        XDestroyWindow(display, window);
        XSync(display, False);
    }

    void* nativeHandle() override {
        return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
    }
    void resize(int width, int height) override {
        XResizeWindow(display, window, unsigned(width), unsigned(height));
        XSync(display, False);
    }
    void pumpEvents() override {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    void screenOrigin(int& x, int& y) override {
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    }

    // The presser thread has its own connection to the server.
    void pressAt(int x, int y) override {
        input = XOpenDisplay(DisplayString(display));
        if (!input)
            return;
        XTestFakeMotionEvent(input, DefaultScreen(input), x, y, CurrentTime);
        XTestFakeButtonEvent(input, 1, True, CurrentTime);
        XFlush(input);
    }
    void release() override {
        if (!input)
            return;
        XTestFakeButtonEvent(input, 1, False, CurrentTime);
        XCloseDisplay(input);
        input = nullptr;
    }

private:
    Display* display;
    Display* input = nullptr;
    Window window = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: %s PLUGIN READY_FILE STOP_FILE [PRESS_X PRESS_Y]\n", argv[0]);
        return 2;
    }
    screenhost::PressPoint press;
    if (argc == 6)
        press = {true, std::atoi(argv[4]), std::atoi(argv[5])};
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    int status = 0;
    {
        X11HostWindow window(display);
        status = screenhost::run(argv[1], argv[2], argv[3], window, press);
    }
    XCloseDisplay(display);
    return status;
}

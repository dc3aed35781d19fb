// SPDX-License-Identifier: MIT
// The screenshot host on Windows: the editor inside a top-level window (an HWND parent).
#include "tests/screens/ScreenHost.h"

#include <windows.h>

#include <cstdlib>

namespace {

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class Win32HostWindow : public screenhost::HostWindow {
public:
    Win32HostWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = hostWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = "KestraScreenHost";
        RegisterClassA(&windowClass);
        // A popup has no frame, so its client area starts at the screen's top-left.
        window = CreateWindowExA(0, "KestraScreenHost", "Kestra", WS_POPUP | WS_VISIBLE, 0, 0, 100,
                                 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    ~Win32HostWindow() override {
        if (window)
            DestroyWindow(window);
    }
    bool valid() const { return window != nullptr; }

    void* nativeHandle() override { return window; }
    void resize(int width, int height) override {
        SetWindowPos(window, HWND_TOP, 0, 0, width, height, SWP_NOMOVE | SWP_SHOWWINDOW);
    }
    void pumpEvents() override {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    void screenOrigin(int& x, int& y) override {
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        x = origin.x;
        y = origin.y;
    }

    void pressAt(int x, int y) override {
        SetCursorPos(x, y);
        INPUT down{};
        down.type = INPUT_MOUSE;
        down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        SendInput(1, &down, sizeof down);
    }
    void release() override {
        INPUT up{};
        up.type = INPUT_MOUSE;
        up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(1, &up, sizeof up);
    }

private:
    HWND window = nullptr;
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
    Win32HostWindow window;
    if (!window.valid()) {
        std::fprintf(stderr, "cannot create the host window (no display?)\n");
        return 1;
    }
    return screenhost::run(argv[1], argv[2], argv[3], window, press);
}

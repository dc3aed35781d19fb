// SPDX-License-Identifier: MIT
// The Win32 backend: a child window of the host's HWND whose window class is registered with the
// plug-in module's handle (gModuleHandle), so the class lives and dies with the module. Pictures
// are copied to the window with SetDIBitsToDevice (also on WM_PAINT); after a press the pointer
// is polled with GetAsyncKeyState and GetCursorPos (the frame's polling loop follows the gesture,
// as Windows hosts expect); COptionMenu pops up a native menu (TrackPopupMenu).
#pragma once

#include "platform/gui/FrameWindow.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The window class's name, registered per module.
constexpr const char* kFrameWindowClass = "KestraFrame";

// GetAsyncKeyState reports the physical mouse buttons; with the system's swap setting the
// physical left button is the user's right one. Turns key states into kLButton .. kAlt bits.
constexpr long buttonsFromKeys(bool physicalLeft, bool middle, bool physicalRight, bool shift,
                               bool control, bool alt, bool swapped) {
    const bool left = swapped ? physicalRight : physicalLeft;
    const bool right = swapped ? physicalLeft : physicalRight;
    return (left ? long(kLButton) : 0L) | (middle ? long(kMButton) : 0L) |
           (right ? long(kRButton) : 0L) | (shift ? long(kShift) : 0L) |
           (control ? long(kControl) : 0L) | (alt ? long(kAlt) : 0L);
}

// Copies area (surface coordinates, the same in the device context) of picture into dc.
void blitSurface(HDC dc, const Surface& picture, const CRect& area);

// The module handle the window class is registered with: gModuleHandle, or the process's own
// module when no module entry hook has run (a test program).
HINSTANCE frameClassModule();

class Win32Window : public FrameWindow {
public:
    // A visible child window of size inside parentWindow (an HWND); null when the class cannot be
    // registered or the parent is not a window.
    static std::unique_ptr<Win32Window> open(void* parentWindow, const CRect& size);
    ~Win32Window() override;

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    HWND handle() const { return hwnd; }

    void setEventSink(FrameEvents* newSink) override { sink = newSink; }
    // Repaints the parts of the window that need it (its pending paint message).
    void pumpEvents() override;
    bool deliversPointerEvents() const override { return false; }
    long mouseButtons() override;
    CPoint mouseLocation() override;
    void show(const Surface& picture, const CRect& area) override;
    int popupMenu(const PopupRequest& menu) override;
    TextPainter& textPainter() override { return platformTextPainter(); }

private:
    explicit Win32Window(const CRect& size) : size(size) {}
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    CRect size;
    HWND hwnd = nullptr;
    FrameEvents* sink = nullptr;
    const Surface* lastPicture = nullptr;
};

// SPDX-License-Identifier: MIT
#include "platform/gui/win32/Win32Window.h"

#include "platform/os/ModulePath.h"

#include <string>

namespace {

// Frames open at once in this module; the class is unregistered when the last one closes.
int gOpenFrames = 0;

bool registerFrameClass(WNDPROC procedure) {
    if (gOpenFrames++ > 0)
        return true;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = frameClassModule();
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kFrameWindowClass;
    if (RegisterClassExA(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
        return true;
    --gOpenFrames;
    return false;
}

void releaseFrameClass() {
    if (--gOpenFrames == 0)
        UnregisterClassA(kFrameWindowClass, frameClassModule());
}

bool keyDown(int key) {
    return GetAsyncKeyState(key) < 0;
}

// The buttons and keys a mouse message says were down with it (left and right as the user sees
// them); Alt is not in the message and is read from the keyboard.
long buttonsFromMessage(WPARAM keys) {
    return ((keys & MK_LBUTTON) ? long(kLButton) : 0L) |
           ((keys & MK_MBUTTON) ? long(kMButton) : 0L) |
           ((keys & MK_RBUTTON) ? long(kRButton) : 0L) | ((keys & MK_SHIFT) ? long(kShift) : 0L) |
           ((keys & MK_CONTROL) ? long(kControl) : 0L) |
           (GetKeyState(VK_MENU) < 0 ? long(kAlt) : 0L);
}

// '&' marks a mnemonic in menu texts; entries show it literally.
std::string menuText(const std::string& entry) {
    std::string text;
    for (char c : entry) {
        text += c;
        if (c == '&')
            text += '&';
    }
    return text;
}

} // namespace

HINSTANCE frameClassModule() {
    return gModuleHandle ? static_cast<HINSTANCE>(gModuleHandle) : GetModuleHandleA(nullptr);
}

void blitSurface(HDC dc, const Surface& picture, const CRect& area) {
    const CRect r = area.intersection(picture.bounds());
    if (r.isEmpty())
        return;
    // A top-down DIB of exactly the rows of r, so the source origin means the same either way.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width();
    info.bmiHeader.biHeight = -r.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, r.left, r.top, DWORD(r.width()), DWORD(r.height()), r.left, 0, 0,
                      UINT(r.height()), picture.row(r.top), &info, DIB_RGB_COLORS);
}

std::unique_ptr<Win32Window> Win32Window::open(void* parentWindow, const CRect& size) {
    HWND parent = static_cast<HWND>(parentWindow);
    if (!parent || !IsWindow(parent) || size.isEmpty() || !registerFrameClass(windowProc))
        return nullptr;
    std::unique_ptr<Win32Window> window(new Win32Window(size));
    window->hwnd =
        CreateWindowExA(0, kFrameWindowClass, "Kestra", WS_CHILD | WS_VISIBLE, 0, 0, size.width(),
                        size.height(), parent, nullptr, frameClassModule(), window.get());
    if (!window->hwnd) {
        releaseFrameClass();
        return nullptr;
    }
    return window;
}

Win32Window::~Win32Window() {
    if (hwnd) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
        releaseFrameClass();
    }
}

LRESULT CALLBACK Win32Window::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (window && window->hwnd == hwnd)
        return window->handle(message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (lastPicture)
            blitSurface(dc, *lastPicture,
                        CRect(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                              paint.rcPaint.bottom));
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the picture covers the whole window
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (sink)
            sink->onMouseDown(
                CPoint(short(LOWORD(lParam)) + size.left, short(HIWORD(lParam)) + size.top),
                buttonsFromMessage(wParam));
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// UpdateWindow sends WM_PAINT straight to the window when part of it needs repainting, also
// while the host's own windows still wait for theirs (a queued WM_PAINT for the child would
// only come after them).
void Win32Window::pumpEvents() {
    UpdateWindow(hwnd);
}

long Win32Window::mouseButtons() {
    return buttonsFromKeys(keyDown(VK_LBUTTON), keyDown(VK_MBUTTON), keyDown(VK_RBUTTON),
                           keyDown(VK_SHIFT), keyDown(VK_CONTROL), keyDown(VK_MENU),
                           GetSystemMetrics(SM_SWAPBUTTON) != 0);
}

CPoint Win32Window::mouseLocation() {
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(hwnd, &point);
    return CPoint(int(point.x) + size.left, int(point.y) + size.top);
}

void Win32Window::show(const Surface& picture, const CRect& area) {
    lastPicture = &picture;
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    CRect local = area;
    blitSurface(dc, picture, local.offset(-size.left, -size.top));
    ReleaseDC(hwnd, dc);
}

int Win32Window::popupMenu(const PopupRequest& menu) {
    const int count = int(menu.entries.size());
    HMENU popup = CreatePopupMenu();
    if (!popup || count == 0) {
        if (popup)
            DestroyMenu(popup);
        return -1;
    }
    for (int i = 0; i < count; ++i)
        AppendMenuA(popup, MF_STRING | (i == menu.current ? MF_CHECKED : 0), UINT_PTR(i + 1),
                    menuText(menu.entries[std::size_t(i)]).c_str());
    POINT at{menu.anchor.left - size.left, menu.anchor.bottom - size.top};
    ClientToScreen(hwnd, &at);
    const int command = int(TrackPopupMenu(popup,
                                           TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD |
                                               TPM_NONOTIFY | TPM_LEFTBUTTON | TPM_RIGHTBUTTON,
                                           at.x, at.y, 0, hwnd, nullptr));
    DestroyMenu(popup);
    return command >= 1 && command <= count ? command - 1 : -1;
}

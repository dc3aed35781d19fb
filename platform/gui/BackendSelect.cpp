// SPDX-License-Identifier: MIT
// Run-time choice of the frame window's backend (see createFrameWindow in FrameWindow.h).
#include "platform/gui/FrameWindow.h"
#include "platform/gui/headless/HeadlessWindow.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include "platform/gui/win32/Win32Window.h"
#else
#include "platform/gui/x11/X11Window.h"
#endif

std::unique_ptr<FrameWindow> createFrameWindow(void* parentWindow, const CRect& size) {
    const char* choice = std::getenv("KESTRA_GUI");
    const bool headless = choice && std::strcmp(choice, "headless") == 0;
    if (!parentWindow || headless)
        return std::make_unique<HeadlessWindow>(size);
#ifdef _WIN32
    return Win32Window::open(parentWindow, size);
#else
    return X11Window::open(parentWindow, size);
#endif
}

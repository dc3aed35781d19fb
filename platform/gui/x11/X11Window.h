// The X11 backend: a child window of the host's X11 window, on a display connection of its own.
// Events are pumped from the frame's idle (the host's effEditIdle); the pointer state comes from
// the server (XQueryPointer, buttons after the server's pointer mapping); pictures are copied
// with XPutImage; text and the popup menu's entries are drawn with cairo.
#pragma once

#include "platform/gui/FrameWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

class X11Window : public FrameWindow {
public:
    // A window of size inside the X11 window whose id is parentWindow; null when there is no
    // display, no 24-bit true-colour visual, or the parent is not a window.
    static std::unique_ptr<X11Window> open(void* parentWindow, const CRect& size);
    ~X11Window() override;

    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    Window windowId() const { return window; }

    void setEventSink(FrameEvents* newSink) override { sink = newSink; }
    void pumpEvents() override;
    long mouseButtons() override;
    CPoint mouseLocation() override;
    void show(const Surface& picture, const CRect& area) override;
    int popupMenu(const PopupRequest& menu) override;
    TextPainter& textPainter() override { return platformTextPainter(); }

private:
    X11Window(Display* display, const XVisualInfo& visual, const CRect& size);

    void handle(const XEvent& event);
    void putImage(Window target, const Surface& picture, const CRect& area);
    void drawPopup(Window popup, const PopupRequest& menu, int width, int rowHeight, int hover);

    Display* display;
    XVisualInfo visual;
    CRect size;
    Colormap colormap = 0;
    Window window = 0;
    GC gc = nullptr;
    FrameEvents* sink = nullptr;
};

// SPDX-License-Identifier: MIT
// The X11 backend: a child window of the host's X11 window, on a display connection of its own.
// Events are pumped from the frame's idle (the host's effEditIdle), which then returns: a
// gesture's presses, moves and releases reach the frame as events, in order, with the buttons
// that came with them (after the server's pointer mapping), so a click shorter than the host's
// idle period is seen whole and no loop holds the host's thread while a button is held.
// The window carries _XEMBED_INFO (XEmbed version 0, mapped), as embedders of X11 clients expect.
// Requests on the host's window and on this one go through the connection's xcb side as checked
// requests (see X11Window.cpp), so a bad or vanished parent never reaches Xlib's process-wide
// error handler. Pictures are copied with PutImage; text and the popup menu's entries are drawn
// with cairo. The popup menu does not wait for the user either: it grabs the pointer and the
// keyboard, its events are pumped with the others, and the choice reaches the frame at the idle
// that sees it.
#pragma once

#include "platform/gui/FrameWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <optional>
#include <string>
#include <vector>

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
    bool deliversPointerEvents() const override { return true; }
    long mouseButtons() override;
    CPoint mouseLocation() override;
    void show(const Surface& picture, const CRect& area) override;
    int popupMenu(const PopupRequest& menu) override;
    TextPainter& textPainter() override { return platformTextPainter(); }

private:
    X11Window(Display* display, xcb_connection_t* connection, const XVisualInfo& visual,
              const CRect& size);

    // An open popup menu: its window, what it shows and the state of the user's choice.
    struct OpenPopup {
        Window window;
        std::vector<std::string> entries;
        FontSpec font;
        int width;
        int rowHeight;
        int hover;
        bool pressedInside = false;
        bool moved = false;
    };

    void handle(const XEvent& event);
    void handlePending();
    void handlePopup(const XEvent& event);
    int popupRowAt(int x, int y) const;
    void drawPopup();
    // Takes the popup down; closePopup then tells the frame the entry chosen (or -1).
    void removePopup();
    void closePopup(int chosen);
    // The pointer in frame coordinates and the buttons held; false when the server gave no
    // answer (the window is gone).
    bool queryPointer(CPoint& where, long& buttons);
    void putImage(xcb_drawable_t target, const Surface& picture, const CRect& area);

    Display* display;
    xcb_connection_t* connection; // the same connection as display, seen through xcb
    XVisualInfo visual;
    CRect size;
    xcb_colormap_t colormap = 0;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    FrameEvents* sink = nullptr;
    long heldButtons = 0; // after the last pointer event handed to the sink
    CPoint lastPointer;   // where that event was
    std::optional<OpenPopup> popup;
};

// SPDX-License-Identifier: MIT
// The backend contract: everything a frame needs from a platform, and nothing more.
//
// A backend gives one CFrame
//   - a window of the size asked for inside the host's parent window (X11 Window id or HWND),
//     or no window at all (the headless backend); it shows the frame from its top-left corner,
//     and a frame larger than its window is cut at the window's edges;
//   - its events: a mouse button going down becomes FrameEvents::onMouseDown with the point in
//     frame coordinates; a part of the window that needs repainting becomes onExpose. Events that
//     the platform queues are handled in pumpEvents, which the frame calls from its idle
//     (effEditIdle on X11, which gives the plug-in no thread of its own); a platform that
//     delivers events on its own (the Win32 window procedure) calls the sink directly;
//   - either pointer events for whole gestures (deliversPointerEvents true: after a press, every
//     move with a button held and every release reach onMouseMoved, and further presses
//     onMouseDown, in the order they happened, each with the buttons held after it, also outside
//     the window), or none after the press (false: the frame then follows a gesture by polling
//     the mouse state in a loop);
//   - the mouse state, polled: buttons and modifiers as kLButton.. kAlt bits, after the system's
//     left/right swap, and the pointer position in frame coordinates, also outside the window;
//   - the final copy of the frame's composed picture to the screen (show);
//   - a popup menu for COptionMenu, and the platform's font engine for text.
// Every pixel is composed by the toolkit in a Surface before show, so all backends show the same
// picture and a headless test reads exactly what a user sees.
//
// Backends live in their own folders (x11/, win32/, headless/); createFrameWindow picks one at
// run time (see its comment). All calls come on the host's user-interface thread.
#pragma once

#include "platform/gui/Surface.h"

#include <memory>
#include <string>
#include <vector>

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

// A face, a character height in pixels and a weight, as the platform's font engine takes them.
struct FontSpec {
    const char* face;
    int height;
    bool bold;
};

class TextPainter {
public:
    virtual ~TextPainter() = default;
    // Draws one line of text into target, aligned horizontally in box and centred vertically,
    // touching only pixels inside clip (surface coordinates).
    virtual void drawText(Surface& target, const CRect& clip, const CRect& box, const char* text,
                          const FontSpec& font, CColor color, CHoriTxtAlign align) = 0;
};

// Where the frame's window sends what happens to it.
class FrameEvents {
public:
    virtual ~FrameEvents() = default;
    // A button went down at where; buttons are the kLButton .. kAlt bits held with it.
    virtual void onMouseDown(CPoint where, long buttons) = 0;
    // The pointer moved with a button held, or a button went up (only from windows that deliver
    // pointer events); buttons are those held after the change.
    virtual void onMouseMoved(CPoint where, long buttons) = 0;
    virtual void onExpose(const CRect& area) = 0;
    // A popup menu that stayed open after popupMenu returned has closed: the entry chosen, or -1.
    virtual void onPopupClosed(int chosen) = 0;
};

// What popupMenu answers when the menu stays open after the call.
constexpr int kPopupPending = -2;

// What a popup menu shows: its entries, the entry now chosen (or -1) and the rectangle of the
// menu control in frame coordinates, below which the list opens.
struct PopupRequest {
    const std::vector<std::string>& entries;
    int current;
    CRect anchor;
    FontSpec font;
};

class FrameWindow {
public:
    virtual ~FrameWindow() = default;

    virtual void setEventSink(FrameEvents* sink) = 0;
    virtual void pumpEvents() = 0;
    // Whether the window reports the moves and releases of a gesture (see the top of this file).
    virtual bool deliversPointerEvents() const = 0;

    virtual long mouseButtons() = 0;
    virtual CPoint mouseLocation() = 0;

    // Copies area (frame coordinates) of the picture to the screen. The window may keep a pointer
    // to picture for repaints until the next show or its destruction.
    virtual void show(const Surface& picture, const CRect& area) = 0;

    // Shows the menu. A window whose menu waits for the user (Win32, headless) answers the chosen
    // entry's index, or -1 when dismissed. One whose menu leaves the host's thread free (X11)
    // answers kPopupPending and tells the sink the choice from a later pumpEvents; its window is
    // gone with it when the frame window is destroyed first. One menu at a time: a second
    // request while one is open answers -1.
    virtual int popupMenu(const PopupRequest& menu) = 0;

    virtual TextPainter& textPainter() = 0;
};

// Picks the backend: the headless one when the environment variable KESTRA_GUI is "headless"
// (tests and snapshots through the real plug-in binary) or when there is no parent window;
// otherwise the platform's window backend (X11 or Win32). Null when that window cannot be made
// (a parent that is not a window, no X display): a host that asked for a window must not get
// an invisible editor.
std::unique_ptr<FrameWindow> createFrameWindow(void* parentWindow, const CRect& size);

// The platform's font engine: cairo and fontconfig on Linux, GDI on Windows.
TextPainter& platformTextPainter();

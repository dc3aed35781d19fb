// SPDX-License-Identifier: MIT
#include "platform/gui/x11/X11Window.h"

#include <X11/Xlib-xcb.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Xlib reports a failed request through one process-wide error handler, whose default ends the
// process, and the host's own toolkit may swap that handler on another thread. Every request
// that names the host's window or a window inside it (and may fail once the host has destroyed
// its window) is therefore made through the connection's xcb side as a checked request: its
// error comes back to the request alone, and the handler is never involved.

// Waits for a checked request's answer; true when the server carried it out.
bool succeeded(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    const bool done = error == nullptr;
    std::free(error);
    return done;
}

// A checked request whose failure changes nothing (the window went with the host's): its
// error, if any, is dropped by xcb without a round trip.
void ignoreFailure(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
    xcb_discard_reply(connection, cookie.sequence);
}

long buttonsFromMask(unsigned int mask) {
    long buttons = 0;
    if (mask & Button1Mask)
        buttons |= kLButton;
    if (mask & Button2Mask)
        buttons |= kMButton;
    if (mask & Button3Mask)
        buttons |= kRButton;
    if (mask & ShiftMask)
        buttons |= kShift;
    if (mask & ControlMask)
        buttons |= kControl;
    if (mask & Mod1Mask)
        buttons |= kAlt;
    return buttons;
}

// The state bit of a pointer button; 0 for the wheel and other buttons, which play no part.
unsigned int buttonMask(unsigned int button) {
    switch (button) {
    case Button1:
        return Button1Mask;
    case Button2:
        return Button2Mask;
    case Button3:
        return Button3Mask;
    default:
        return 0;
    }
}

// Whether the server takes 24-bit pixels as 32-bit words (its ZPixmap format for depth 24), the
// layout of a Surface.
bool takesWordPixels(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == 24)
            return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    return false;
}

bool nativeLittleEndian() {
    const uint32_t probe = 1;
    uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// Marks window as an XEmbed client, the protocol hosts embed plug-in windows by: the property
// _XEMBED_INFO, of its own type, two 32-bit words: the protocol version (0) and the flags,
// XEMBED_MAPPED (bit 0) as the window is shown. False when the server refused.
bool announceXEmbed(xcb_connection_t* connection, xcb_window_t window) {
    constexpr char kName[] = "_XEMBED_INFO";
    constexpr uint32_t kProtocolVersion = 0;
    constexpr uint32_t kMapped = 1u << 0;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    if (!reply)
        return false;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    const uint32_t info[] = {kProtocolVersion, kMapped};
    return succeeded(connection, xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE,
                                                             window, atom, atom, 32, 2, info));
}

constexpr CColor kPopupBack{236, 236, 236, 255};
constexpr CColor kPopupHover{60, 110, 180, 255};
constexpr CColor kPopupText{20, 20, 20, 255};

} // namespace

std::unique_ptr<X11Window> X11Window::open(void* parentWindow, const CRect& size) {
    if (!parentWindow || size.isEmpty())
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    xcb_connection_t* connection = XGetXCBConnection(display);
    XVisualInfo visual{};
    if (!connection || !takesWordPixels(connection) ||
        !XMatchVisualInfo(display, DefaultScreen(display), 24, TrueColor, &visual) ||
        visual.red_mask != 0xff0000 || visual.green_mask != 0xff00 || visual.blue_mask != 0xff) {
        XCloseDisplay(display);
        return nullptr;
    }
    // From here the destructor releases whatever was made, and closes the display.
    std::unique_ptr<X11Window> frameWindow(new X11Window(display, connection, visual, size));
    const xcb_window_t parent = xcb_window_t(reinterpret_cast<uintptr_t>(parentWindow));
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, parent), &error);
    std::free(error);
    if (!attributes) // not a window of this server
        return nullptr;
    std::free(attributes);
    frameWindow->colormap = xcb_generate_id(connection);
    if (!succeeded(connection, xcb_create_colormap_checked(connection, XCB_COLORMAP_ALLOC_NONE,
                                                           frameWindow->colormap, parent,
                                                           xcb_visualid_t(visual.visualid)))) {
        frameWindow->colormap = 0;
        return nullptr;
    }
    // The window reports whole gestures: a press starts the server's implicit grab, so every
    // move with a button held and the release come to it, also from outside the window, until
    // the last button is up.
    const uint32_t eventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                               XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION |
                               XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // In the order of their value bits: back pixel, border pixel, event mask, colormap.
    const uint32_t values[] = {0, 0, eventMask, frameWindow->colormap};
    const xcb_window_t window = xcb_generate_id(connection);
    if (!succeeded(connection, xcb_create_window_checked(
                                   connection, uint8_t(visual.depth), window, parent, 0, 0,
                                   uint16_t(size.width()), uint16_t(size.height()), 0,
                                   XCB_WINDOW_CLASS_INPUT_OUTPUT, xcb_visualid_t(visual.visualid),
                                   XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK |
                                       XCB_CW_COLORMAP,
                                   values)))
        return nullptr;
    frameWindow->window = window;
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    if (!succeeded(connection, xcb_create_gc_checked(connection, gc, window, 0, nullptr)))
        return nullptr;
    frameWindow->gc = gc;
    if (!announceXEmbed(connection, window) ||
        !succeeded(connection, xcb_map_window_checked(connection, window)))
        return nullptr;
    return frameWindow;
}

X11Window::X11Window(Display* display, xcb_connection_t* connection, const XVisualInfo& visual,
                     const CRect& size)
    : display(display), connection(connection), visual(visual), size(size) {}

X11Window::~X11Window() {
    if (popup) // closed with the editor: nobody waits for the choice
        removePopup();
    // The host may have destroyed its window, and this one with it, already.
    if (gc)
        ignoreFailure(connection, xcb_free_gc_checked(connection, gc));
    if (window)
        ignoreFailure(connection, xcb_destroy_window_checked(connection, window));
    if (colormap)
        ignoreFailure(connection, xcb_free_colormap_checked(connection, colormap));
    XCloseDisplay(display);
}

void X11Window::handle(const XEvent& event) {
    if (popup && event.xany.window == popup->window) {
        handlePopup(event);
        return;
    }
    if (event.xany.window != window || !sink)
        return;
    const auto at = [this](int x, int y) { return CPoint(x + size.left, y + size.top); };
    switch (event.type) {
    case Expose: {
        const XExposeEvent& e = event.xexpose;
        sink->onExpose(CRect(e.x, e.y, e.x + e.width, e.y + e.height).offset(size.left, size.top));
        break;
    }
    // A button event carries the state from before it: the buttons held after it add or take
    // away its own button.
    case ButtonPress:
        if (const unsigned int mask = buttonMask(event.xbutton.button)) {
            heldButtons = buttonsFromMask(event.xbutton.state | mask);
            lastPointer = at(event.xbutton.x, event.xbutton.y);
            sink->onMouseDown(lastPointer, heldButtons);
        }
        break;
    case ButtonRelease:
        if (const unsigned int mask = buttonMask(event.xbutton.button)) {
            heldButtons = buttonsFromMask(event.xbutton.state & ~mask);
            lastPointer = at(event.xbutton.x, event.xbutton.y);
            sink->onMouseMoved(lastPointer, heldButtons);
        }
        break;
    case MotionNotify:
        heldButtons = buttonsFromMask(event.xmotion.state);
        lastPointer = at(event.xmotion.x, event.xmotion.y);
        sink->onMouseMoved(lastPointer, heldButtons);
        break;
    default:
        break;
    }
}

void X11Window::handlePending() {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
    }
}

void X11Window::pumpEvents() {
    handlePending();
    constexpr long kAnyButton = kLButton | kMButton | kRButton;
    if (!(heldButtons & kAnyButton))
        return;
    // A gesture is under way. Its release comes to this window only while the press's grab
    // lasts; a grab ends early when the window stops being viewable (the host hides its window
    // during a drag), and the release then goes elsewhere. The server's answer comes after
    // every event it sent before, so those are handled first; a release still missing then
    // ends the gesture where the pointer is. A window that gives no answer is gone with the
    // host's, and the gesture ends where it was last seen.
    CPoint where = lastPointer;
    long buttons = 0;
    if (queryPointer(where, buttons))
        handlePending();
    if ((heldButtons & kAnyButton) && !(buttons & kAnyButton) && sink) {
        heldButtons = buttons;
        sink->onMouseMoved(where, buttons);
    }
}

bool X11Window::queryPointer(CPoint& where, long& buttons) {
    xcb_generic_error_t* error = nullptr;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), &error);
    std::free(error);
    if (!reply)
        return false;
    where = CPoint(reply->win_x + size.left, reply->win_y + size.top);
    buttons = buttonsFromMask(reply->mask);
    std::free(reply);
    return true;
}

long X11Window::mouseButtons() {
    CPoint where;
    long buttons = 0;
    return queryPointer(where, buttons) ? buttons : 0;
}

CPoint X11Window::mouseLocation() {
    CPoint where(size.left, size.top);
    long buttons = 0;
    queryPointer(where, buttons);
    return where;
}

void X11Window::putImage(xcb_drawable_t target, const Surface& picture, const CRect& area) {
    const CRect r = area.intersection(picture.bounds());
    if (r.isEmpty())
        return;
    // The server's byte order for the 32-bit words, and as many rows per request as its
    // request length allows.
    const bool swap = nativeLittleEndian() !=
                      (xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST);
    const std::size_t rowWords = std::size_t(r.width());
    constexpr std::size_t kRequestHeader = 28; // PutImage's, in its big-request form
    const std::size_t maxBytes = std::size_t(xcb_get_maximum_request_length(connection)) * 4;
    if (maxBytes <= kRequestHeader) // the connection is broken
        return;
    const int rowsPerRequest =
        int(std::max<std::size_t>(1, (maxBytes - kRequestHeader) / (rowWords * 4)));
    std::vector<uint32_t> band;
    for (int top = r.top; top < r.bottom; top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, r.bottom - top);
        band.resize(rowWords * std::size_t(rows));
        for (int y = 0; y < rows; ++y) {
            const uint32_t* source = picture.row(top + y) + r.left;
            uint32_t* row = band.data() + rowWords * std::size_t(y);
            for (std::size_t x = 0; x < rowWords; ++x)
                row[x] = swap ? __builtin_bswap32(source[x]) : source[x];
        }
        ignoreFailure(connection,
                      xcb_put_image_checked(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, target, gc,
                                            uint16_t(r.width()), uint16_t(rows), int16_t(r.left),
                                            int16_t(top), 0, uint8_t(visual.depth),
                                            uint32_t(band.size() * 4),
                                            reinterpret_cast<const uint8_t*>(band.data())));
    }
}

void X11Window::show(const Surface& picture, const CRect& area) {
    // Only what lies inside the window (a frame may be larger than its window).
    CRect local = area.intersection(size);
    putImage(window, picture, local.offset(-size.left, -size.top));
    XSync(display, False); // on the screen when show returns
}

void X11Window::drawPopup() {
    const OpenPopup& menu = *popup;
    const int count = int(menu.entries.size());
    Surface picture(menu.width, menu.rowHeight * count, kPopupBack);
    for (int i = 0; i < count; ++i) {
        const CRect row(0, i * menu.rowHeight, menu.width, (i + 1) * menu.rowHeight);
        if (i == menu.hover)
            picture.fill(row, kPopupHover, picture.bounds());
        CRect textBox = row;
        textBox.left += 8;
        textBox.right -= 8;
        platformTextPainter().drawText(picture, row, textBox, menu.entries[std::size_t(i)].c_str(),
                                       menu.font, i == menu.hover ? kWhiteCColor : kPopupText,
                                       kLeftText);
    }
    putImage(xcb_drawable_t(menu.window), picture, picture.bounds());
    XFlush(display);
}

int X11Window::popupMenu(const PopupRequest& menu) {
    const int count = int(menu.entries.size());
    if (count == 0 || popup)
        return -1;
    const int rowHeight = menu.font.height + 8;
    const int width = std::max(menu.anchor.width(), 80);
    const Window root = DefaultRootWindow(display);
    // Where the menu's bottom-left corner is on the screen; a window gone with the host's
    // leaves the popup at the screen's corner.
    int x = 0, y = 0;
    xcb_generic_error_t* error = nullptr;
    if (xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            connection,
            xcb_translate_coordinates(connection, window, xcb_window_t(root),
                                      int16_t(menu.anchor.left - size.left),
                                      int16_t(menu.anchor.bottom - size.top)),
            &error)) {
        x = place->dst_x;
        y = place->dst_y;
        std::free(place);
    }
    std::free(error);
    // Opens above the menu when there is no room below it, and stays inside the screen.
    const int listHeight = rowHeight * count;
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    if (y + listHeight > screenHeight)
        y = std::max(0, y - menu.anchor.height() - listHeight);
    x = std::clamp(x, 0, std::max(0, screenWidth - width));
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.colormap = colormap;
    attributes.border_pixel = 0;
    attributes.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    const Window list = XCreateWindow(
        display, root, x, y, unsigned(width), unsigned(listHeight), 0, visual.depth, InputOutput,
        visual.visual, CWOverrideRedirect | CWColormap | CWBorderPixel | CWEventMask, &attributes);
    XMapRaised(display, list);
    const unsigned int grabMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    if (XGrabPointer(display, list, False, grabMask, GrabModeAsync, GrabModeAsync, None, None,
                     CurrentTime) != GrabSuccess) {
        XDestroyWindow(display, list);
        XFlush(display);
        return -1;
    }
    XGrabKeyboard(display, list, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(display);
    popup = OpenPopup{list, menu.entries, menu.font, width, rowHeight, menu.current};
    return kPopupPending;
}

int X11Window::popupRowAt(int x, int y) const {
    const int height = popup->rowHeight * int(popup->entries.size());
    return x >= 0 && x < popup->width && y >= 0 && y < height ? y / popup->rowHeight : -1;
}

// The menu stays open until an entry is released on, a press lands outside, or a key dismisses
// or confirms it.
void X11Window::handlePopup(const XEvent& event) {
    OpenPopup& menu = *popup;
    switch (event.type) {
    case Expose:
        drawPopup();
        break;
    case MotionNotify:
        menu.moved = true;
        if (int row = popupRowAt(event.xmotion.x, event.xmotion.y); row != menu.hover) {
            menu.hover = row;
            drawPopup();
        }
        break;
    case ButtonPress:
        menu.pressedInside = popupRowAt(event.xbutton.x, event.xbutton.y) >= 0;
        if (!menu.pressedInside)
            closePopup(-1);
        break;
    case ButtonRelease:
        if (int row = popupRowAt(event.xbutton.x, event.xbutton.y);
            row >= 0 && (menu.pressedInside || menu.moved))
            closePopup(row);
        break;
    case KeyPress: {
        const KeySym key = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
        const int count = int(menu.entries.size());
        if (key == XK_Escape) {
            closePopup(-1);
        } else if (key == XK_Return || key == XK_KP_Enter) {
            closePopup(menu.hover);
        } else if (key == XK_Down && menu.hover + 1 < count) {
            ++menu.hover;
            drawPopup();
        } else if (key == XK_Up && menu.hover > 0) {
            --menu.hover;
            drawPopup();
        }
        break;
    }
    default:
        break;
    }
}

void X11Window::removePopup() {
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XDestroyWindow(display, popup->window);
    XFlush(display);
    popup.reset();
}

void X11Window::closePopup(int chosen) {
    const int count = int(popup->entries.size());
    removePopup();
    if (sink)
        sink->onPopupClosed(chosen >= 0 && chosen < count ? chosen : -1);
}

#include "platform/gui/x11/X11Window.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>

namespace {

// Xlib reports protocol errors through one process-wide handler whose default exits the process.
// While the window is created (the only requests that can fail on a bad parent id) a handler
// that records the error takes its place.
bool gXError = false;
int recordXError(Display*, XErrorEvent*) {
    gXError = true;
    return 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display(display) {
        XSync(display, False);
        gXError = false;
        previous = XSetErrorHandler(recordXError);
    }
    ~ErrorTrap() { XSetErrorHandler(previous); }
    bool failed() {
        XSync(display, False);
        return gXError;
    }

private:
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
};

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
    XVisualInfo visual{};
    if (!XMatchVisualInfo(display, DefaultScreen(display), 24, TrueColor, &visual) ||
        visual.red_mask != 0xff0000 || visual.green_mask != 0xff00 || visual.blue_mask != 0xff) {
        XCloseDisplay(display);
        return nullptr;
    }
    std::unique_ptr<X11Window> frameWindow(new X11Window(display, visual, size));
    const Window parent = Window(reinterpret_cast<uintptr_t>(parentWindow));
    {
        ErrorTrap trap(display);
        frameWindow->colormap = XCreateColormap(display, parent, visual.visual, AllocNone);
        XSetWindowAttributes attributes{};
        attributes.colormap = frameWindow->colormap;
        attributes.border_pixel = 0;
        attributes.background_pixel = 0;
        attributes.event_mask = ExposureMask | ButtonPressMask | StructureNotifyMask;
        frameWindow->window =
            XCreateWindow(display, parent, 0, 0, unsigned(size.width()), unsigned(size.height()), 0,
                          visual.depth, InputOutput, visual.visual,
                          CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
        frameWindow->gc = XCreateGC(display, frameWindow->window, 0, nullptr);
        XMapWindow(display, frameWindow->window);
        if (trap.failed())
            return nullptr; // the destructor releases what was made
    }
    return frameWindow;
}

X11Window::X11Window(Display* display, const XVisualInfo& visual, const CRect& size)
    : display(display), visual(visual), size(size) {}

X11Window::~X11Window() {
    {
        ErrorTrap trap(display); // the host may have destroyed its parent window already
        if (gc)
            XFreeGC(display, gc);
        if (window)
            XDestroyWindow(display, window);
        if (colormap)
            XFreeColormap(display, colormap);
        trap.failed();
    }
    XCloseDisplay(display);
}

void X11Window::handle(const XEvent& event) {
    if (event.xany.window != window || !sink)
        return;
    if (event.type == Expose) {
        const XExposeEvent& e = event.xexpose;
        sink->onExpose(CRect(e.x, e.y, e.x + e.width, e.y + e.height).offset(size.left, size.top));
    } else if (event.type == ButtonPress && event.xbutton.button >= Button1 &&
               event.xbutton.button <= Button3) {
        sink->onMouseDown(CPoint(event.xbutton.x + size.left, event.xbutton.y + size.top));
    }
}

void X11Window::pumpEvents() {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
    }
}

long X11Window::mouseButtons() {
    Window root = 0;
    Window child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask))
        return 0;
    return buttonsFromMask(mask);
}

CPoint X11Window::mouseLocation() {
    Window root = 0;
    Window child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask);
    return CPoint(x + size.left, y + size.top);
}

void X11Window::putImage(Window target, const Surface& picture, const CRect& area) {
    const CRect r = area.intersection(picture.bounds());
    if (r.isEmpty())
        return;
    XImage* image = XCreateImage(display, visual.visual, unsigned(visual.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(picture.data())),
                                 unsigned(picture.width()), unsigned(picture.height()), 32,
                                 picture.width() * 4);
    if (!image)
        return;
    // The surface holds native 32-bit words; Xlib swaps them if the server differs.
    const uint32_t probe = 1;
    image->byte_order = *reinterpret_cast<const uint8_t*>(&probe) ? LSBFirst : MSBFirst;
    XPutImage(display, target, gc, image, r.left, r.top, r.left, r.top, unsigned(r.width()),
              unsigned(r.height()));
    image->data = nullptr; // the surface owns the pixels
    XDestroyImage(image);
}

void X11Window::show(const Surface& picture, const CRect& area) {
    CRect local = area;
    putImage(window, picture, local.offset(-size.left, -size.top));
    XSync(display, False); // on the screen when show returns
}

void X11Window::drawPopup(Window popup, const PopupRequest& menu, int width, int rowHeight,
                          int hover) {
    const int count = int(menu.entries.size());
    Surface picture(width, rowHeight * count, kPopupBack);
    for (int i = 0; i < count; ++i) {
        const CRect row(0, i * rowHeight, width, (i + 1) * rowHeight);
        if (i == hover)
            picture.fill(row, kPopupHover, picture.bounds());
        CRect textBox = row;
        textBox.left += 8;
        textBox.right -= 8;
        platformTextPainter().drawText(picture, row, textBox, menu.entries[std::size_t(i)].c_str(),
                                       menu.font, i == hover ? kWhiteCColor : kPopupText,
                                       kLeftText);
    }
    putImage(popup, picture, picture.bounds());
    XFlush(display);
}

int X11Window::popupMenu(const PopupRequest& menu) {
    const int count = int(menu.entries.size());
    if (count == 0)
        return -1;
    const int rowHeight = menu.font.height + 8;
    const int width = std::max(menu.anchor.width(), 80);
    const Window root = DefaultRootWindow(display);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, root, menu.anchor.left - size.left,
                          menu.anchor.bottom - size.top, &x, &y, &child);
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
    const Window popup = XCreateWindow(
        display, root, x, y, unsigned(width), unsigned(listHeight), 0, visual.depth, InputOutput,
        visual.visual, CWOverrideRedirect | CWColormap | CWBorderPixel | CWEventMask, &attributes);
    XMapRaised(display, popup);
    const unsigned int grabMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    int chosen = -1;
    if (XGrabPointer(display, popup, False, grabMask, GrabModeAsync, GrabModeAsync, None, None,
                     CurrentTime) == GrabSuccess) {
        XGrabKeyboard(display, popup, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        int hover = menu.current;
        bool pressedInside = false;
        bool moved = false;
        const auto rowAt = [&](int px, int py) {
            return px >= 0 && px < width && py >= 0 && py < listHeight ? py / rowHeight : -1;
        };
        // The menu stays open until an entry is released on, a press lands outside, or a key
        // dismisses or confirms it.
        for (bool open = true; open;) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.xany.window != popup) {
                handle(event);
                continue;
            }
            switch (event.type) {
            case Expose:
                drawPopup(popup, menu, width, rowHeight, hover);
                break;
            case MotionNotify:
                moved = true;
                if (int row = rowAt(event.xmotion.x, event.xmotion.y); row != hover) {
                    hover = row;
                    drawPopup(popup, menu, width, rowHeight, hover);
                }
                break;
            case ButtonPress:
                pressedInside = rowAt(event.xbutton.x, event.xbutton.y) >= 0;
                open = pressedInside;
                break;
            case ButtonRelease:
                if (int row = rowAt(event.xbutton.x, event.xbutton.y);
                    row >= 0 && (pressedInside || moved)) {
                    chosen = row;
                    open = false;
                }
                break;
            case KeyPress: {
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Escape)
                    open = false;
                else if (key == XK_Return || key == XK_KP_Enter)
                    chosen = hover, open = false;
                else if (key == XK_Down && hover + 1 < count)
                    drawPopup(popup, menu, width, rowHeight, ++hover);
                else if (key == XK_Up && hover > 0)
                    drawPopup(popup, menu, width, rowHeight, --hover);
                break;
            }
            default:
                break;
            }
        }
        XUngrabKeyboard(display, CurrentTime);
        XUngrabPointer(display, CurrentTime);
    }
    XDestroyWindow(display, popup);
    XFlush(display);
    return chosen >= 0 && chosen < count ? chosen : -1;
}

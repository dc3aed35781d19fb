// SPDX-License-Identifier: MIT
// The X11 backend in a real X server (Xvfb when there is no display): a parent window plays the
// host's, the frame opens inside it, and the test reads the window's pixels back from the server
// and drives the pointer through the XTest extension.
// GoogleTest first: Xlib's macros (None, Bool, True) would break its templates.
#include <gtest/gtest.h>

#include "platform/gui/COptionMenu.h"
#include "platform/gui/x11/X11Window.h"
#include "tests/gui/GuiTestSupport.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr CColor kRed{255, 0, 0, 255};

struct X11Fixture : ::testing::Test {
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display";
        int ignored = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &ignored, &ignored, &ignored, &ignored));
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        auto window = X11Window::open(reinterpret_cast<void*>(parent), CRect(0, 0, 300, 200));
        ASSERT_NE(window, nullptr);
        x11 = window.get();
        frame = std::make_unique<CFrame>(CRect(0, 0, 300, 200), std::move(window), &editor);
        editor.setFrame(frame.get());
    }
    void TearDown() override {
        editor.setFrame(nullptr);
        frame.reset();
        if (display) {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }
    uint32_t windowPixel(int x, int y) {
        XImage* image = XGetImage(display, x11->windowId(), x, y, 1, 1, AllPlanes, ZPixmap);
        const uint32_t pixel = image ? uint32_t(XGetPixel(image, 0, 0)) & 0xffffff : 0xdeadbeef;
        if (image)
            XDestroyImage(image);
        return pixel;
    }
    void movePointer(int x, int y) {
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, 0);
        XSync(display, False);
    }
    void button(unsigned int which, bool down) {
        XTestFakeButtonEvent(display, which, down ? True : False, 0);
        XSync(display, False);
    }

    Display* display = nullptr;
    Window parent = 0;
    X11Window* x11 = nullptr;
    TestEditor editor;
    std::unique_ptr<CFrame> frame;
};

TEST_F(X11Fixture, ShowsTheComposedPictureInTheChildWindow) {
    CBitmap* background = coordinateBitmap(200, 100);
    frame->setBackground(background);
    background->forget();
    frame->addView(new ColorView(CRect(250, 150, 290, 190), kRed));
    frame->idle();
    struct Case {
        int x, y;
        uint32_t rgb;
    };
    const Case cases[] = {
        {0, 0, 0x0000c8},     {17, 42, 0x112ac8},   {199, 99, 0xc763c8}, // the background
        {200, 50, 0x000000},                                             // beyond it: black
        {250, 150, 0xff0000}, {289, 189, 0xff0000}, {290, 190, 0x000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowPixel(c.x, c.y), c.rgb) << c.x << "," << c.y;
}

TEST_F(X11Fixture, RepaintsWhatTheServerLost) {
    frame->addView(new ColorView(CRect(10, 10, 60, 60), kRed));
    frame->idle();
    ASSERT_EQ(windowPixel(30, 30), 0xff0000u);
    // Cleared to the window's black background, as when another window covered it.
    XClearArea(display, x11->windowId(), 0, 0, 0, 0, True);
    XSync(display, False);
    ASSERT_EQ(windowPixel(30, 30), 0x000000u);
    // The Expose reaches the frame's own connection in its own time; idle pumps it and shows
    // the picture again.
    for (int attempt = 0; attempt < 200 && windowPixel(30, 30) != 0xff0000u; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frame->idle();
    }
    EXPECT_EQ(windowPixel(30, 30), 0xff0000u);
}

// Records a gesture as the frame hands it over, and owns it until the last button is up.
struct PointerRecord {
    bool down;
    CPoint where;
    long buttons;
    bool operator==(const PointerRecord&) const = default;
};

class GestureProbe : public CView {
public:
    using CView::CView;
    bool onMouseDown(CDrawContext*, CPoint where, long buttons) override {
        records.push_back({true, where, buttons});
        return true;
    }
    bool onMouseMoved(CDrawContext*, CPoint where, long buttons) override {
        records.push_back({false, where, buttons});
        return buttons & (kLButton | kMButton | kRButton);
    }
    std::vector<PointerRecord> records;
};

TEST_F(X11Fixture, AWholeGestureArrivesAsEventsInOrderWithTheButtonsOfEach) {
    auto* probe = new GestureProbe(CRect(0, 0, 300, 200));
    frame->addView(probe);
    frame->idle();
    // All of it happens between two idles, as a quick click does in a host that idles slowly.
    movePointer(40, 30);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), True, 0);
    button(Button1, true);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), False, 0);
    movePointer(350, 250); // outside the frame's window, inside the parent
    button(Button3, true);
    button(Button3, false);
    button(Button1, false);
    movePointer(100, 100); // no button held: no event
    button(Button3, true); // a new gesture
    button(Button3, false);
    const std::vector<PointerRecord> expected = {
        {true, {40, 30}, kLButton | kShift},
        {false, {350, 250}, kLButton},
        {false, {350, 250}, kLButton | kRButton}, // a second button belongs to the gesture
        {false, {350, 250}, kLButton},
        {false, {350, 250}, 0},
        {true, {100, 100}, kRButton},
        {false, {100, 100}, 0},
    };
    // The events reach the frame's own connection in their own time.
    for (int attempt = 0; attempt < 400 && probe->records.size() < expected.size(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frame->idle();
    }
    EXPECT_EQ(probe->records, expected);
}

// The host hides its window during a drag: the press's grab ends with it and the release goes
// elsewhere, yet the gesture still ends, where the pointer was let go.
TEST_F(X11Fixture, AGestureWhoseReleaseWentElsewhereEndsAtTheNextIdle) {
    auto* probe = new GestureProbe(CRect(0, 0, 300, 200));
    frame->addView(probe);
    frame->idle();
    movePointer(40, 30);
    button(Button1, true);
    for (int attempt = 0; attempt < 400 && probe->records.empty(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frame->idle();
    }
    XUnmapWindow(display, parent);
    XSync(display, False);
    movePointer(60, 50);
    button(Button1, false);
    XMapWindow(display, parent);
    XSync(display, False);
    for (int attempt = 0; attempt < 400 && probe->records.size() < 2; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frame->idle();
    }
    const std::vector<PointerRecord> expected = {
        {true, {40, 30}, kLButton},
        {false, {60, 50}, 0},
    };
    EXPECT_EQ(probe->records, expected);
}

// The popup menu leaves the thread free: the press returns with the menu open, and the choice
// reaches the menu at a later idle.
TEST_F(X11Fixture, PopupMenuStaysOpenAcrossIdlesAndAnswersTheEntryClicked) {
    auto* menu = new COptionMenu(CRect(20, 20, 120, 40), nullptr, 0);
    for (const char* entry : {"Off", "Low-pass", "High-pass"})
        menu->addEntry(entry);
    frame->addView(menu);
    frame->idle();
    const int rowHeight = fontSpec(kSystemFont).height + 8;
    std::atomic<bool> returned{false};
    std::atomic<bool> clicked{false};
    std::atomic<bool> clickedAfterReturn{false};
    // A second client waits for the popup and for the press to have returned (or gives up
    // waiting for the latter), then clicks the popup's third row.
    std::thread user([&] {
        Display* other = XOpenDisplay(nullptr);
        for (int attempt = 0; attempt < 300 && !clicked; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!returned && attempt < 200)
                continue;
            Window root = 0, parentOfRoot = 0, *children = nullptr;
            unsigned int count = 0;
            XQueryTree(other, DefaultRootWindow(other), &root, &parentOfRoot, &children, &count);
            for (unsigned int i = 0; i < count && !clicked; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(other, children[i], &a) && a.override_redirect &&
                    a.map_state == IsViewable) {
                    clickedAfterReturn = returned.load();
                    XTestFakeMotionEvent(other, DefaultScreen(other), a.x + 10,
                                         a.y + 2 * rowHeight + 3, 0);
                    XTestFakeButtonEvent(other, Button1, True, 0);
                    XTestFakeButtonEvent(other, Button1, False, 0);
                    XSync(other, False);
                    clicked = true;
                }
            }
            if (children)
                XFree(children);
        }
        XCloseDisplay(other);
    });
    frame->onMouseDown(CPoint(30, 30), kLButton);
    returned = true;
    for (int attempt = 0; attempt < 400 && menu->getValue() != 2.0f; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frame->idle();
    }
    user.join();
    ASSERT_TRUE(clicked) << "no popup";
    EXPECT_TRUE(clickedAfterReturn) << "the press waited for the choice";
    EXPECT_EQ(menu->getValue(), 2.0f);
}

TEST(X11Backend, RefusesAParentThatIsNotAWindow) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XCloseDisplay(display);
    EXPECT_EQ(X11Window::open(reinterpret_cast<void*>(uintptr_t(0x7ffffff0)), CRect(0, 0, 10, 10)),
              nullptr);
    EXPECT_EQ(X11Window::open(nullptr, CRect(0, 0, 10, 10)), nullptr);
}

TEST(BackendChoice, HeadlessWhenAskedOrWithoutParent) {
    setenv("KESTRA_GUI", "headless", 1);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window parent =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XSync(display, False);
    auto asked = createFrameWindow(reinterpret_cast<void*>(parent), CRect(0, 0, 10, 10));
    EXPECT_NE(dynamic_cast<HeadlessWindow*>(asked.get()), nullptr);
    unsetenv("KESTRA_GUI");
    auto real = createFrameWindow(reinterpret_cast<void*>(parent), CRect(0, 0, 10, 10));
    EXPECT_NE(dynamic_cast<X11Window*>(real.get()), nullptr);
    auto none = createFrameWindow(nullptr, CRect(0, 0, 10, 10));
    EXPECT_NE(dynamic_cast<HeadlessWindow*>(none.get()), nullptr);
    real.reset();
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
}

} // namespace

// SPDX-License-Identifier: MIT
// The editor of the built plug-in in real X11 windows (Xvfb when there is no display), driven as
// a user drives it: the pointer moves and clicks through the XTest extension while this thread
// plays a host that idles its editors every 50 ms from one thread, as Linux hosts do.
// GoogleTest first: Xlib's macros (None, Bool, True) would break its templates.
#include <gtest/gtest.h>

#include "platform/gui/GuiTypes.h"
#include "tests/binary/EditorPluginFolder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// Xlib's error handler is one per process; a plug-in that swaps it races the host's toolkit. The
// executable's own definition comes before libX11's for the plug-in too, so every swap the
// plug-in makes is counted here before it is passed on.
std::atomic<int> gHandlerSwaps{0};
extern "C" __attribute__((visibility("default"))) XErrorHandler
XSetErrorHandler(XErrorHandler handler) {
    ++gHandlerSwaps;
    using Swap = XErrorHandler (*)(XErrorHandler);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "XSetErrorHandler"));
    return real(handler);
}

namespace {

using namespace std::chrono_literals;

constexpr auto kIdlePeriod = 50ms;

// The host's error handler: any X error of the process lands here.
std::atomic<int> gXErrors{0};
int countXError(Display*, XErrorEvent*) {
    ++gXErrors;
    return 0;
}

// Widgets away from each other; all 64 x 48. Slot 9's knob has a red handle, so its picture
// changes with its value.
constexpr const char* kLayout = "1 Pad XYPad 0 20 30 pad$ 0 0 127 1\n"
                                "2 Amount Knob 0 100 120 amount$ 0 0 127 1\n"
                                "7 Filter Menu 0 250 100 Off,Low-pass,High-pass$ 0 0 127 1\n"
                                "9 Resonance Knob 0 200 200 resonance$ 0 0 127 1\n";
constexpr CPoint kPadCentre{52, 54};
constexpr CPoint kKnobCentre{132, 144};
constexpr CPoint kMenuCentre{282, 124};
constexpr CRect kResonanceKnob{200, 200, 264, 248};

// One plug-in instance with its editor open in a top-level window of the host at (x, y).
class HostedEditor {
public:
    HostedEditor(Display* display, const PluginLibrary& library, int x, int y)
        : display(display), host(library), x(x), y(y) {
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, 400, 275, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
    }
    ~HostedEditor() {
        if (host.effect()) {
            host.dispatch(effEditClose);
            host.close();
        }
        if (parent)
            XDestroyWindow(display, parent);
        XSync(display, False);
    }

    bool open() {
        return host.open() &&
               host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(parent))) == 1;
    }
    void idle() { host.dispatch(effEditIdle); }

    // The pixels of area (editor coordinates) as the screen shows them.
    std::vector<unsigned long> picture(const CRect& area) {
        std::vector<unsigned long> pixels;
        XImage* image = XGetImage(display, parent, area.left, area.top, unsigned(area.width()),
                                  unsigned(area.height()), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int row = 0; row < area.height(); ++row)
            for (int column = 0; column < area.width(); ++column)
                pixels.push_back(XGetPixel(image, column, row));
        XDestroyImage(image);
        return pixels;
    }

    // The automate calls of one parameter, in order.
    std::vector<float> sent(int32_t index) const {
        std::vector<float> values;
        for (const AutomationCall& call : host.automationCalls())
            if (call.index == index)
                values.push_back(call.value);
        return values;
    }

    Display* display;
    PluginHost host;
    int x;
    int y;
    Window parent = 0;
};

class X11EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display";
        int ignored = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &ignored, &ignored, &ignored, &ignored));
        XSetErrorHandler(countXError);
        gHandlerSwaps = 0;
        gXErrors = 0;
        fixtures::setEnvironment("KESTRA_GUI", "");
        plugin.build(kLayout);
        ASSERT_TRUE(plugin.library) << plugin.error;
        plugin.writeBitmap("knobtick.bmp", 8, 8, fixtures::Rgb{255, 0, 0});
    }
    void TearDown() override {
        editors.clear();
        if (display)
            XCloseDisplay(display);
    }

    HostedEditor& openEditor(int x, int y) {
        editors.push_back(std::make_unique<HostedEditor>(display, *plugin.library, x, y));
        EXPECT_TRUE(editors.back()->open());
        return *editors.back();
    }

    // The user's side, in screen coordinates of an editor's point.
    void moveTo(const HostedEditor& editor, CPoint where) {
        XTestFakeMotionEvent(display, DefaultScreen(display), editor.x + where.h,
                             editor.y + where.v, CurrentTime);
        XSync(display, False);
    }
    void button(unsigned int which, bool down) {
        XTestFakeButtonEvent(display, which, down ? True : False, CurrentTime);
        XSync(display, False);
    }

    Display* display = nullptr;
    fixtures::EditorPluginFolder plugin;
    std::vector<std::unique_ptr<HostedEditor>> editors;
};

// A click that starts and ends between two idles, as most clicks do when a host idles every
// 50 ms, still reaches the widget whole: the pad starts and ends a repeat, the knob is nudged.
TEST_F(X11EditorTest, ClicksShorterThanTheIdlePeriodReachThePadAndTheKnob) {
    HostedEditor& editor = openEditor(0, 0);
    float knob = 0.0f;
    for (const auto held : {2ms, 5ms, 10ms, 20ms, 40ms}) {
        editor.host.clearCalls();
        editor.idle();
        moveTo(editor, kPadCentre);
        button(Button1, true);
        std::this_thread::sleep_for(held);
        button(Button1, false);
        moveTo(editor, kKnobCentre);
        button(Button1, true);
        moveTo(editor, CPoint(kKnobCentre.h, kKnobCentre.v - 10)); // 10 pixels up: + 0.05
        std::this_thread::sleep_for(held);
        button(Button1, false);
        std::this_thread::sleep_for(kIdlePeriod - held);
        editor.idle();
        EXPECT_EQ(editor.sent(5), (std::vector<float>{1.0f, 0.0f})) << held.count() << " ms";
        knob += 0.05f;
        const std::vector<float> turned = editor.sent(2);
        ASSERT_FALSE(turned.empty()) << held.count() << " ms";
        EXPECT_NEAR(turned.back(), knob, 1e-6) << held.count() << " ms";
    }
    EXPECT_EQ(gHandlerSwaps, 0);
    EXPECT_EQ(gXErrors, 0);
}

// A quick click opens the menu, and the idle that sees it returns with the menu open: the host's
// thread is not held while the user chooses. The choice arrives at a later idle.
TEST_F(X11EditorTest, AClickShorterThanTheIdlePeriodOpensAMenuWithoutHoldingTheIdle) {
    HostedEditor& editor = openEditor(0, 0);
    editor.idle();
    const int rowHeight = 12 + 8; // the menu's font and the popup's row padding
    std::atomic<bool> idleReturned{false};
    std::atomic<bool> clicked{false};
    std::atomic<bool> clickedAfterIdle{false};
    // The user waits for the popup and for the idle to return (or, after two seconds, gives up
    // waiting for that), then chooses the popup's third entry. The popup may take long to show
    // on a loaded machine: the user looks for it for twenty seconds.
    std::thread user([&] {
        Display* other = XOpenDisplay(nullptr);
        for (int attempt = 0; attempt < 2000 && !clicked; ++attempt) {
            std::this_thread::sleep_for(10ms);
            if (!idleReturned && attempt < 200)
                continue;
            Window root = 0, parentOfRoot = 0, *children = nullptr;
            unsigned int count = 0;
            XQueryTree(other, DefaultRootWindow(other), &root, &parentOfRoot, &children, &count);
            for (unsigned int i = 0; i < count && !clicked; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(other, children[i], &a) && a.override_redirect &&
                    a.map_state == IsViewable) {
                    clickedAfterIdle = idleReturned.load();
                    XTestFakeMotionEvent(other, DefaultScreen(other), a.x + 10,
                                         a.y + 2 * rowHeight + 3, CurrentTime);
                    XTestFakeButtonEvent(other, Button1, True, CurrentTime);
                    XTestFakeButtonEvent(other, Button1, False, CurrentTime);
                    XSync(other, False);
                    clicked = true;
                }
            }
            if (children)
                XFree(children);
        }
        XCloseDisplay(other);
    });
    moveTo(editor, kMenuCentre);
    button(Button1, true);
    std::this_thread::sleep_for(5ms);
    button(Button1, false);
    std::this_thread::sleep_for(kIdlePeriod);
    editor.idle(); // sees the click and opens the popup
    idleReturned = true;
    // Idles until the choice arrives, for as long as the user looks for the popup.
    for (int idles = 0; idles < 400 && editor.host.editCalls().empty(); ++idles) {
        std::this_thread::sleep_for(kIdlePeriod);
        editor.idle();
    }
    user.join();
    ASSERT_TRUE(clicked) << "no popup opened";
    EXPECT_TRUE(clickedAfterIdle) << "the idle waited for the user's choice";
    const std::vector<EditCall> expected = {
        {audioMasterBeginEdit, 7, 0.0f},
        {audioMasterAutomate, 7, 2.0f / 128.0f},
        {audioMasterEndEdit, 7, 0.0f},
    };
    EXPECT_EQ(editor.host.editCalls(), expected);
}

// Linux hosts idle every plug-in editor from one thread. While the first editor's pad is held,
// its idle returns at once, the second editor keeps showing its parameter changes, and the
// resting pad sends nothing.
TEST_F(X11EditorTest, WhileOnePadIsHeldAnotherEditorOnTheSameThreadKeepsRedrawing) {
    HostedEditor& first = openEditor(0, 0);
    HostedEditor& second = openEditor(500, 0);
    first.idle();
    second.idle();
    moveTo(first, kPadCentre);
    button(Button1, true);
    // Should an idle hold this thread until the release, the test still ends: another user
    // lets go after thirty seconds, far beyond the rounds' time on a loaded machine.
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 3000 && !released; ++i)
            std::this_thread::sleep_for(10ms);
        if (!released) {
            Display* other = XOpenDisplay(nullptr);
            XTestFakeButtonEvent(other, Button1, False, CurrentTime);
            XCloseDisplay(other);
        }
    });
    std::this_thread::sleep_for(kIdlePeriod);
    first.idle();
    const std::size_t sentAtPress = first.host.automationCalls().size();
    std::vector<unsigned long> before = second.picture(kResonanceKnob);
    for (int round = 1; round <= 5; ++round) {
        first.idle();
        second.host.setParameter(9, 0.2f * float(round));
        second.idle();
        const std::vector<unsigned long> now = second.picture(kResonanceKnob);
        EXPECT_EQ(first.host.getParameter(5), 1.0f) << "round " << round << ": pad not held";
        EXPECT_NE(now, before) << "round " << round << ": the second editor did not redraw";
        before = now;
        std::this_thread::sleep_for(kIdlePeriod);
    }
    EXPECT_EQ(first.host.automationCalls().size(), sentAtPress) << "a resting pad sent values";
    released = true;
    button(Button1, false);
    std::this_thread::sleep_for(kIdlePeriod);
    first.idle();
    watchdog.join();
    EXPECT_EQ(first.sent(5), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(first.host.getParameter(5), 0.0f);
}

// A pad held while the host closes the editor, or destroys its window, lets go: the repeat
// ends and the host hears the gesture end.
TEST_F(X11EditorTest, APadHeldWhenTheEditorClosesOrItsWindowGoesEndsItsRepeat) {
    for (const bool destroyWindow : {false, true}) {
        HostedEditor& editor = openEditor(0, 0);
        editor.idle();
        moveTo(editor, kPadCentre);
        button(Button1, true);
        std::this_thread::sleep_for(kIdlePeriod);
        editor.idle();
        ASSERT_EQ(editor.host.getParameter(5), 1.0f) << destroyWindow;
        if (destroyWindow) {
            XDestroyWindow(display, editor.parent);
            XSync(display, False);
            editor.parent = 0;
            editor.idle();
        } else {
            editor.host.dispatch(effEditClose);
        }
        EXPECT_EQ(editor.host.getParameter(5), 0.0f) << destroyWindow;
        const std::vector<EditCall> calls = editor.host.editCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), (EditCall{audioMasterEndEdit, 6, 0.0f})) << destroyWindow;
        button(Button1, false);
        editors.clear();
    }
    EXPECT_EQ(gXErrors, 0);
}

// A parent that is not a window, or one the host destroys while the editor is open, costs the
// host nothing: no X error reaches the process's handler and the handler is never swapped.
TEST_F(X11EditorTest, ABadOrVanishedParentNeverReachesTheProcessErrorHandler) {
    {
        PluginHost host(*plugin.library);
        ASSERT_NE(host.open(), nullptr);
        EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x7ffffff0))),
                  0);
        host.dispatch(effEditClose);
        host.close();
    }
    HostedEditor& editor = openEditor(0, 0);
    editor.idle();
    XDestroyWindow(display, editor.parent);
    XSync(display, False);
    editor.parent = 0;
    editor.host.setParameter(9, 0.7f); // something to draw into the window that is gone
    editor.idle();
    editor.idle();
    editor.host.dispatch(effEditClose);
    XSync(display, False);
    EXPECT_EQ(gXErrors, 0);
    EXPECT_EQ(gHandlerSwaps, 0);
}

} // namespace

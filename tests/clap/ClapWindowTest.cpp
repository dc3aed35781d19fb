// SPDX-License-Identifier: MIT
// Kestra.clap's editor in a real X11 window of the host (Xvfb when there is no display), larger
// than the editor: the editor's window is the size get_size answers, the rest of the host's
// window keeps the host's own background, and the window announces itself as an XEmbed client
// (_XEMBED_INFO: version 0, flags XEMBED_MAPPED), as the CLAP gui extension asks of X11 windows.
// Destroyed, the window is gone.
#include "tests/clap/ClapRig.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace clapRig;

// The host's window: mapped, larger than the editor, painted in a colour of its own.
class HostWindow {
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 450;
    static constexpr unsigned long kBackground = 0x3366cc;

    HostWindow() : display(XOpenDisplay(nullptr)) {
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0,
                                     0, kBackground);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~HostWindow() {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool valid() const { return display != nullptr; }
    Window id() const { return window; }

    std::vector<Window> children() const {
        XSync(display, False);
        Window root = 0, parent = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<Window> found;
        if (XQueryTree(display, window, &root, &parent, &list, &count))
            found.assign(list, list + count);
        if (list)
            XFree(list);
        return found;
    }

    XWindowAttributes attributes(Window child) const {
        XWindowAttributes a{};
        XGetWindowAttributes(display, child, &a);
        return a;
    }

    // The window's _XEMBED_INFO words; empty when it has none of type _XEMBED_INFO, format 32.
    std::vector<unsigned long> xembedInfo(Window child) const {
        const Atom name = XInternAtom(display, "_XEMBED_INFO", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> words;
        if (XGetWindowProperty(display, child, name, 0, 2, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            type == name && format == 32)
            words.assign(reinterpret_cast<unsigned long*>(data),
                         reinterpret_cast<unsigned long*>(data) + count);
        if (data)
            XFree(data);
        return words;
    }

    // The pixel at x, y of the host's window as it is on the screen, children included.
    unsigned long pixel(int x, int y) const {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return ~0ul;
        const unsigned long value = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return value;
    }

private:
    Display* display;
    Window window = 0;
};

class ClapWindowTest : public ClapFixture {
protected:
    void SetUp() override {
        unsetenv("KESTRA_GUI"); // the X11 window, not the headless one
        ClapFixture::SetUp();
    }
};

TEST_F(ClapWindowTest, TheEditorsWindowHasItsSizeAndIsAnXEmbedClient) {
    HostWindow window;
    ASSERT_TRUE(window.valid()) << "no display";
    const clap::Plugin* p = instance->plugin();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(instance->gui->create(p, "x11", false));
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(instance->gui->size(p, &width, &height));
        ASSERT_LT(width, uint32_t(HostWindow::kWidth));
        ASSERT_LT(height, uint32_t(HostWindow::kHeight));
        clap::Window parent{};
        parent.api = "x11";
        parent.x11 = window.id();
        ASSERT_TRUE(instance->gui->setParent(p, &parent));
        host.fireTimers(p);

        const std::vector<Window> children = window.children();
        ASSERT_EQ(children.size(), 1u) << round;
        const XWindowAttributes editor = window.attributes(children[0]);
        EXPECT_EQ(editor.width, int(width)) << round;
        EXPECT_EQ(editor.height, int(height)) << round;
        EXPECT_EQ(editor.map_state, IsViewable) << round;
        EXPECT_EQ(window.xembedInfo(children[0]), (std::vector<unsigned long>{0, 1})) << round;
        // Beside and below the editor the host's window shows its own background.
        for (const auto& [x, y] : {std::pair{int(width) + 20, 10},
                                   {10, int(height) + 20},
                                   {HostWindow::kWidth - 1, HostWindow::kHeight - 1}})
            EXPECT_EQ(window.pixel(x, y), HostWindow::kBackground) << x << "," << y;

        instance->gui->destroy(p);
        EXPECT_TRUE(window.children().empty()) << round;
    }
}

} // namespace

// SPDX-License-Identifier: MIT
// Kestra.lv2's UI module through lv2ui_descriptor, as a host loads it: an X11 UI in the host's
// parent window, 400 x 275, asking the host for that size; it shows the values the host notifies
// and idles through the idle interface; a pad gesture made with the pointer (XTest) reaches the
// host only as port writes, each port's writes between a touch that grabs and one that releases.
// GoogleTest first: Xlib's macros (None, Bool, True) would break its templates.
#include <gtest/gtest.h>

#include "host/ModuleLoader.h"
#include "platform/lv2/Lv2Ui.h"
#include "plugin/Descriptor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUri = kPluginDescriptor.lv2Uri;
constexpr const char* kUiUri = kPluginDescriptor.lv2UiUri;
constexpr uint32_t kFirstControl = 5;
constexpr uint32_t kPositionPort = kFirstControl + 3;
constexpr uint32_t kRepeatPort = kFirstControl + 5;
// The Default skin's pad: 196 x 196 at (15, 49).
constexpr int kPadX = 113, kPadY = 147;

// What the host hears from the UI, in order.
struct HostSide {
    struct Call {
        bool touch;
        uint32_t port;
        float value; // write: the value; touch: 1 grabbed, 0 released
    };
    std::vector<Call> calls;
    std::vector<std::pair<int, int>> sizes;

    static void write(lv2::UiController controller, uint32_t port, uint32_t size, uint32_t protocol,
                      const void* buffer) {
        auto* host = static_cast<HostSide*>(controller);
        if (protocol == lv2::kUiFloatProtocol && size == sizeof(float))
            host->calls.push_back({false, port, *static_cast<const float*>(buffer)});
    }
    static void touch(void* handle, uint32_t port, bool grabbed) {
        static_cast<HostSide*>(handle)->calls.push_back({true, port, grabbed ? 1.0f : 0.0f});
    }
    static int resize(void* handle, int width, int height) {
        static_cast<HostSide*>(handle)->sizes.emplace_back(width, height);
        return 0;
    }
};

// Asking after a window that is gone is an X error; the test's connection takes it quietly.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

class Lv2UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        XSetErrorHandler(ignoreXError);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display";
        int ignored = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &ignored, &ignored, &ignored, &ignored));
        std::string error;
        module = openModule(std::string(KESTRA_LV2_BUNDLE) + "/KestraUI.so", &error);
        ASSERT_NE(module, nullptr) << error;
        auto entry = reinterpret_cast<lv2::UiDescriptorFunction>(
            findSymbol(module, lv2::kUiDescriptorSymbol));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(entry(1), nullptr);
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 275, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
    }
    void TearDown() override {
        if (ui)
            descriptor->cleanup(ui);
        if (display) {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }

    lv2::UiHandle instantiate(bool withParent) {
        parentFeature = {lv2::uri::kUiParent, reinterpret_cast<void*>(uintptr_t(parent))};
        touchFeature = {lv2::uri::kUiTouch, &touchData};
        resizeFeature = {lv2::uri::kUiResize, &resizeData};
        const lv2::Feature* features[] = {withParent ? &parentFeature : &touchFeature,
                                          &touchFeature, &resizeFeature, nullptr};
        return descriptor->instantiate(descriptor, kUri, KESTRA_LV2_BUNDLE, HostSide::write, &host,
                                       &widget, features);
    }
    const lv2::UiIdleInterface* idleInterface() const {
        return static_cast<const lv2::UiIdleInterface*>(
            descriptor->extensionData(lv2::uri::kUiIdleInterface));
    }
    void idleFor(int milliseconds) {
        for (int i = 0; i < milliseconds / 10; ++i) {
            ASSERT_EQ(idleInterface()->idle(ui), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::vector<unsigned long> picture() {
        XSync(display, False);
        XImage* image = XGetImage(display, parent, 0, 0, 400, 275, AllPlanes, ZPixmap);
        std::vector<unsigned long> pixels;
        if (!image)
            return pixels;
        for (int y = 0; y < 275; ++y)
            for (int x = 0; x < 400; ++x)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }

    Display* display = nullptr;
    void* module = nullptr;
    const lv2::UiDescriptor* descriptor = nullptr;
    Window parent = 0;
    HostSide host;
    lv2::UiTouch touchData{&host, HostSide::touch};
    lv2::UiResize resizeData{&host, HostSide::resize};
    lv2::Feature parentFeature{}, touchFeature{}, resizeFeature{};
    lv2::UiWidget widget = nullptr;
    lv2::UiHandle ui = nullptr;
};

TEST_F(Lv2UiTest, AnX11UiOfTheEditorsSizeInsideTheHostsWindow) {
    EXPECT_STREQ(descriptor->uri, kUiUri);
    EXPECT_EQ(instantiate(false), nullptr) << "no parent window, no UI";
    ui = instantiate(true);
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(idleInterface(), nullptr);
    EXPECT_EQ(descriptor->extensionData("http://example.org/none"), nullptr);
    const auto window = Window(reinterpret_cast<uintptr_t>(widget));
    Window root = 0, above = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(display, window, &root, &above, &children, &count));
    if (children)
        XFree(children);
    EXPECT_EQ(above, parent) << "the widget is the editor's window in the parent";
    ASSERT_EQ(host.sizes.size(), 1u);
    EXPECT_EQ(host.sizes[0], std::make_pair(400, 275));
    // The data file promises a fixed 400 x 275 (ui:noUserResize): the window is that size.
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_EQ(attributes.width, 400);
    EXPECT_EQ(attributes.height, 275);
    descriptor->cleanup(ui);
    ui = nullptr;
    XSync(display, False);
    XWindowAttributes gone{};
    EXPECT_FALSE(XGetWindowAttributes(display, window, &gone) && gone.map_state == IsViewable);
}

// A value the host notifies is drawn at the next idle, and the UI writes nothing back for it.
TEST_F(Lv2UiTest, NotifiedValuesAreShownAndNotEchoed) {
    ui = instantiate(true);
    ASSERT_NE(ui, nullptr);
    idleFor(100);
    const std::vector<unsigned long> before = picture();
    const float value = 0.9f;
    descriptor->portEvent(ui, kPositionPort, sizeof value, lv2::kUiFloatProtocol, &value);
    // Other formats and sizes are ignored.
    const double wide = 0.1;
    descriptor->portEvent(ui, kPositionPort, sizeof wide, lv2::kUiFloatProtocol, &wide);
    descriptor->portEvent(ui, kPositionPort, sizeof value, 17, &value);
    idleFor(100);
    EXPECT_NE(picture(), before);
    EXPECT_TRUE(host.calls.empty());
}

// A press on the pad, held, moved, then released: the pad plays position, cutoff, repeat and
// direction; every port it edits is written only inside its own touch bracket, the repeat switch
// is on while the pad is held and off with the release.
TEST_F(Lv2UiTest, APadGestureReachesTheHostAsTouchedPortWrites) {
    ui = instantiate(true);
    ASSERT_NE(ui, nullptr);
    idleFor(100);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, parent, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), x + kPadX, y + kPadY, CurrentTime);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XSync(display, False);
    idleFor(200);
    XTestFakeMotionEvent(display, DefaultScreen(display), x + kPadX + 30, y + kPadY - 20,
                         CurrentTime);
    XSync(display, False);
    idleFor(200);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XSync(display, False);
    idleFor(200);

    std::map<uint32_t, bool> grabbed;
    std::map<uint32_t, float> last;
    bool repeated = false;
    for (const HostSide::Call& call : host.calls) {
        ASSERT_GE(call.port, kFirstControl);
        ASSERT_LT(call.port, kFirstControl + 10);
        if (call.touch) {
            EXPECT_NE(grabbed[call.port], call.value == 1.0f) << "touch twice on " << call.port;
            grabbed[call.port] = call.value == 1.0f;
        } else {
            EXPECT_TRUE(grabbed[call.port]) << "a write outside a touch on " << call.port;
            last[call.port] = call.value;
            repeated = repeated || (call.port == kRepeatPort && call.value == 1.0f);
        }
    }
    ASSERT_EQ(last.size(), 4u) << "the pad edits four parameters";
    EXPECT_TRUE(repeated);
    EXPECT_EQ(last[kRepeatPort], 0.0f);
    for (const auto& [port, held] : grabbed)
        EXPECT_FALSE(held) << "port " << port << " is still touched";
}

} // namespace

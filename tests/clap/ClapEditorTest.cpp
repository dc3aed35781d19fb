// SPDX-License-Identifier: MIT
// Kestra.clap's editor as a CLAP host shows it (headless window backend, scripted pointer):
// window systems offered, size, the host's timer driving the idle, and edits coming back to the
// host as gestures through flush or process.
#include "tests/clap/ClapRig.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace {

using namespace clapRig;
namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kNativeApi = "win32";
constexpr const char* kOtherApi = "x11";
#else
constexpr const char* kNativeApi = "x11";
constexpr const char* kOtherApi = "win32";
#endif

void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// A parent window for the headless backend, which draws into no real window.
clap::Window parentWindow() {
    clap::Window window{};
    window.api = kNativeApi;
    window.pointer = reinterpret_cast<void*>(uintptr_t(0x1234));
    return window;
}

class ClapEditorTest : public ClapFixture {
protected:
    void SetUp() override {
        setEnvironment("KESTRA_GUI", "headless");
        setEnvironment("KESTRA_GUI_SCRIPT", "");
        ClapFixture::SetUp();
    }
    void TearDown() override {
        ClapFixture::TearDown();
        setEnvironment("KESTRA_GUI_SCRIPT", "");
    }

    // A pointer script the next opened window plays at its first idle.
    void playScript(const std::string& text) {
        fs::create_directories(KESTRA_TEST_WORK_DIR);
        scriptPath = fs::path(KESTRA_TEST_WORK_DIR) / "pointer.txt";
        std::ofstream(scriptPath) << text;
        setEnvironment("KESTRA_GUI_SCRIPT", scriptPath.string());
    }

    bool open() {
        const clap::Plugin* p = instance->plugin();
        const clap::Window window = parentWindow();
        return instance->gui->create(p, kNativeApi, false) && instance->gui->setParent(p, &window);
    }

    fs::path scriptPath;
};

TEST_F(ClapEditorTest, EmbedsInTheNativeWindowSystemOnly) {
    const clap::Plugin* p = instance->plugin();
    const clap::PluginGui& gui = *instance->gui;
    EXPECT_TRUE(gui.isApiSupported(p, kNativeApi, false));
    EXPECT_FALSE(gui.isApiSupported(p, kNativeApi, true));
    EXPECT_FALSE(gui.isApiSupported(p, kOtherApi, false));
    EXPECT_FALSE(gui.isApiSupported(p, "cocoa", false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui.preferredApi(p, &api, &floating));
    EXPECT_STREQ(api, kNativeApi);
    EXPECT_FALSE(floating);
    EXPECT_FALSE(gui.create(p, kNativeApi, true));
    EXPECT_FALSE(gui.create(p, kOtherApi, false));
}

TEST_F(ClapEditorTest, FourHundredByTwoSeventyFiveAndNotResizable) {
    const clap::Plugin* p = instance->plugin();
    const clap::PluginGui& gui = *instance->gui;
    ASSERT_TRUE(gui.create(p, kNativeApi, false));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui.size(p, &width, &height));
    EXPECT_EQ(width, 400u);
    EXPECT_EQ(height, 275u);
    EXPECT_FALSE(gui.canResize(p));
    EXPECT_TRUE(gui.setSize(p, 400, 275));
    EXPECT_FALSE(gui.setSize(p, 800, 600));
    EXPECT_FALSE(gui.setScale(p, 2.0));
    gui.destroy(p);
}

TEST_F(ClapEditorTest, TheHostsTimerDrivesTheIdleWhileShown) {
    ASSERT_TRUE(open());
    ASSERT_EQ(host.timers().size(), 1u) << "showing registers one timer";
    EXPECT_LE(host.timers()[0].periodMs, 50u);
    host.fireTimers(instance->plugin());
    const clap::Plugin* p = instance->plugin();
    EXPECT_TRUE(instance->gui->hide(p));
    EXPECT_TRUE(host.timers().empty()) << "hidden, nothing needs idle";
    EXPECT_TRUE(instance->gui->show(p));
    EXPECT_EQ(host.timers().size(), 1u);
    instance->gui->destroy(p);
    EXPECT_TRUE(host.timers().empty());
    EXPECT_EQ(host.wrongThreadCalls.load(), 0);
}

TEST_F(ClapEditorTest, DestroyedWithItsWindowOpenItGivesItsTimerBack) {
    ASSERT_TRUE(open());
    ASSERT_EQ(host.timers().size(), 1u);
    const int flushes = host.flushRequests.load();
    instance.reset();
    EXPECT_TRUE(host.timers().empty());
    EXPECT_EQ(host.flushRequests.load(), flushes) << "nothing is asked of the host on the way out";
}

TEST_F(ClapEditorTest, OpensInAHostWithoutTimers) {
    ClapHost::Offers offers;
    offers.timerSupport = false;
    ClapHost bare(offers);
    auto other = createInstance(*module, bare);
    ASSERT_TRUE(other);
    const clap::Plugin* p = other->plugin();
    const clap::Window window = parentWindow();
    ASSERT_TRUE(other->gui->create(p, kNativeApi, false));
    EXPECT_TRUE(other->gui->setParent(p, &window));
    other->gui->destroy(p);
}

// Collects the edits the host was sent, per parameter, and checks each parameter's run is
// begin, values, end.
std::map<clap::Id, std::vector<double>> gestures(std::span<const ClapEvent> events) {
    std::map<clap::Id, std::vector<double>> values;
    std::map<clap::Id, int> open;
    for (const ClapEvent& event : events) {
        const uint16_t type = event.header.type;
        if (type == clap::kEventParamGestureBegin) {
            EXPECT_EQ(open[event.gesture.paramId]++, 0) << "nested begin";
        } else if (type == clap::kEventParamGestureEnd) {
            EXPECT_EQ(open[event.gesture.paramId]--, 1) << "end without begin";
        } else {
            EXPECT_EQ(type, clap::kEventParamValue);
            EXPECT_EQ(open[event.paramValue.paramId], 1) << "value outside a gesture";
            values[event.paramValue.paramId].push_back(event.paramValue.value);
        }
    }
    for (const auto& [id, count] : open)
        EXPECT_EQ(count, 0) << "gesture of " << id << " left open";
    return values;
}

// Inactive: each edit asks the host for a flush, and the flush hands over the gesture.
TEST_F(ClapEditorTest, PadEditsReachTheHostAsGesturesThroughFlush) {
    playScript("press 1 30 60\nstate 1 30 60\nstate 1 113 147\n");
    ASSERT_TRUE(open());
    EXPECT_GT(host.flushRequests.load(), 0);
    ClapEventList none;
    instance->flush(none);
    const auto values = gestures(instance->output().events());
    ASSERT_TRUE(values.count(kRepeat)) << "the pad works the repeat switch";
    EXPECT_EQ(values.at(kRepeat).front(), 1.0) << "pressed";
    EXPECT_EQ(values.at(kRepeat).back(), 0.0) << "released";
    ASSERT_TRUE(values.count(kPosition));
    EXPECT_EQ(values.at(kPosition).back(), value(kPosition));
    instance->output().clear();
    instance->flush(none);
    EXPECT_TRUE(instance->output().events().empty()) << "each edit is handed over once";
    instance->gui->destroy(instance->plugin());
    EXPECT_EQ(host.wrongThreadCalls.load(), 0);
}

// Processing: the blocks hand the edits over, and no flush is asked for.
TEST_F(ClapEditorTest, PadEditsWhileProcessingLeaveWithTheNextBlock) {
    startAt();
    Stream stream(*instance);
    ClapEventList none;
    stream.block(256, none);
    playScript("press 1 30 60\nstate 1 30 60\nstate 1 113 147\n");
    ASSERT_TRUE(open());
    EXPECT_EQ(host.flushRequests.load(), 0);
    stream.block(256, none);
    const auto values = gestures(instance->output().events());
    EXPECT_TRUE(values.count(kRepeat));
    EXPECT_TRUE(values.count(kPosition));
    instance->gui->destroy(instance->plugin());
}

} // namespace

// SPDX-License-Identifier: MIT
// The editor through the VST 3 view, as a host shows it: attached to the host's window (the
// headless backend here, with a scripted pointer), driven by the host's run loop, its edits
// reported as gestures on the host's component handler.
#include "tests/editor/SkinFiles.h"
#include "tests/vst3/Vst3Rig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using namespace vst3rig;

#ifdef _WIN32
constexpr const char* kPlatformType = "HWND";
#else
constexpr const char* kPlatformType = "X11EmbedWindowID";
#endif

// The shipped layout's pad: at (15, 49), 196 pixels square.
constexpr int kPadLeft = 15;
constexpr int kPadTop = 49;
constexpr int kPadSize = 196;

class Vst3EditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { modules = new Modules(); }
    static void TearDownTestSuite() {
        delete modules;
        modules = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(modules->module(), nullptr) << modules->error();
        std::string error;
        plugin = Vst3Plugin::create(*modules->module(), &error);
        ASSERT_NE(plugin, nullptr) << error;
        fixtures::setEnvironment("KESTRA_GUI_SCRIPT", "");
    }
    void playScript(const std::string& text) {
        const std::filesystem::path path = folder.path() / "pointer.txt";
        std::ofstream(path) << text;
        fixtures::setEnvironment("KESTRA_GUI_SCRIPT", path.string());
    }
    void TearDown() override { fixtures::setEnvironment("KESTRA_GUI_SCRIPT", ""); }

    static Modules* modules;
    fixtures::TempFolder folder;
    std::unique_ptr<Vst3Plugin> plugin;
    void* const parent = reinterpret_cast<void*>(uintptr_t{0x5a5a});
};

Modules* Vst3EditorTest::modules = nullptr;

TEST_F(Vst3EditorTest, PadGestureReachesTheHostAsBracketedEdits) {
    const int centreX = kPadLeft + kPadSize / 2, centreY = kPadTop + kPadSize / 2;
    playScript("press 1 " + std::to_string(centreX) + " " + std::to_string(centreY) + "\n" +
               "state 1 " + std::to_string(centreX) + " " + std::to_string(centreY) + "\n" +
               "state 1 " + std::to_string(centreX) + " " + std::to_string(centreY) + "\n" +
               "state 1 " + std::to_string(kPadLeft + kPadSize) + " " +
               std::to_string(kPadTop + kPadSize) + "\n");
    IPlugView* view = plugin->controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    PlugFrame frame;
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ASSERT_EQ(view->attached(parent, kPlatformType), kResultOk);
    EXPECT_EQ(view->attached(parent, kPlatformType), kResultFalse) << "already attached";
    ASSERT_EQ(view->removed(), kResultOk);
    view->release();

    // Every value change of the gesture lies inside a begin and an end of its parameter.
    const std::vector<vst3host::EditCall> calls = plugin->handler().calls();
    std::map<ParamID, int> open;
    std::map<ParamID, std::vector<ParamValue>> performed;
    for (const vst3host::EditCall& call : calls) {
        if (call.kind == vst3host::EditCall::begin) {
            EXPECT_EQ(open[call.id]++, 0) << "begin inside a gesture of " << call.id;
        } else if (call.kind == vst3host::EditCall::perform) {
            EXPECT_EQ(open[call.id], 1) << "change outside a gesture of " << call.id;
            performed[call.id].push_back(call.value);
        } else {
            EXPECT_EQ(open[call.id]--, 1) << "end without a begin of " << call.id;
        }
    }
    for (const auto& [id, depth] : open)
        EXPECT_EQ(depth, 0) << "gesture of " << id << " left open";
    // Position and cutoff follow the pointer, the switch is on while pressed; the release puts
    // all back to 0.
    EXPECT_EQ(performed[3], (std::vector<ParamValue>{0.5, 1.0, 0.0}));
    EXPECT_EQ(performed[4], (std::vector<ParamValue>{0.5, 1.0, 0.0}));
    EXPECT_EQ(performed[5], (std::vector<ParamValue>{1.0, 1.0, 0.0}));
    EXPECT_EQ(performed[6], (std::vector<ParamValue>{0.0, 0.0, 0.0}));
    // The instance holds what the host was told.
    EXPECT_DOUBLE_EQ(plugin->controller()->getParamNormalized(3), performed[3].back());
    EXPECT_EQ(plugin->controller()->getParamNormalized(5), 0.0);
}

TEST_F(Vst3EditorTest, IdleRunsOnTheHostsRunLoopWhileAttached) {
    IPlugView* view = plugin->controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    PlugFrame frame;
    view->setFrame(&frame);
    EXPECT_EQ(view->attached(nullptr, kPlatformType), kResultFalse);
    EXPECT_EQ(view->attached(parent, "NSView"), kResultFalse);
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(view->attached(parent, kPlatformType), kResultOk) << round;
#ifndef _WIN32
        ASSERT_EQ(frame.timerCount(), 1u);
#endif
        for (ParamID id = 0; id < 10; ++id)
            plugin->controller()->setParamNormalized(id, double((round + int(id)) % 4) / 4);
        frame.fireTimers();
        ASSERT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(frame.timerCount(), 0u);
        EXPECT_EQ(frame.referenceCount(), 1u) << "the view keeps no reference after removed";
        frame.fireTimers();
    }
    view->release();
    EXPECT_TRUE(plugin->handler().calls().empty()) << "host changes are no edits";
}

#ifndef _WIN32
// A host that offers its run loop in the context it initialises the plug-in with, not on the
// frame.
TEST_F(Vst3EditorTest, TheRunLoopMayComeWithTheHostContext) {
    PlugFrame context;
    std::string error;
    auto withContext =
        Vst3Plugin::create(*modules->module(), &error, 0, static_cast<IPlugFrame*>(&context));
    ASSERT_NE(withContext, nullptr) << error;
    IPlugView* view = withContext->controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->attached(parent, kPlatformType), kResultOk);
    EXPECT_EQ(context.timerCount(), 1u);
    context.fireTimers();
    view->removed();
    EXPECT_EQ(context.timerCount(), 0u);
    view->release();
    withContext.reset();
    EXPECT_EQ(context.referenceCount(), 1u) << "the plug-in let go of its context";
}
#endif

// One editor, one view: a second view is refused while the first lives, the first keeps its
// window and its edits, and once it is gone another view can be made.
TEST_F(Vst3EditorTest, ASecondViewIsRefusedAndTheFirstKeepsWorking) {
    const std::string centre =
        std::to_string(kPadLeft + kPadSize / 2) + " " + std::to_string(kPadTop + kPadSize / 2);
    playScript("press 1 " + centre + "\nstate 1 " + centre + "\nstate 0 " + centre + "\n");
    IPlugView* first = plugin->controller()->createView("editor");
    ASSERT_NE(first, nullptr);
    IPlugView* second = plugin->controller()->createView("editor");
    EXPECT_EQ(second, nullptr);
    if (second)
        second->release();
    PlugFrame frame;
    first->setFrame(&frame);
    ASSERT_EQ(first->attached(parent, kPlatformType), kResultOk);
    frame.fireTimers();
    EXPECT_EQ(plugin->controller()->createView("editor"), nullptr) << "while attached";
    // The pad pressed in the first view reached the host.
    bool padEdited = false;
    for (const vst3host::EditCall& call : plugin->handler().calls())
        padEdited = padEdited || (call.kind == vst3host::EditCall::perform && call.id == 3);
    EXPECT_TRUE(padEdited);
    ASSERT_EQ(first->removed(), kResultOk);
    first->release();

    fixtures::setEnvironment("KESTRA_GUI_SCRIPT", "");
    IPlugView* next = plugin->controller()->createView("editor");
    ASSERT_NE(next, nullptr);
    next->setFrame(&frame);
    EXPECT_EQ(next->attached(parent, kPlatformType), kResultOk);
    EXPECT_EQ(next->removed(), kResultOk);
    next->release();
}

// A view may outlive the host's references to the component.
TEST_F(Vst3EditorTest, TheViewKeepsItsPluginAlive) {
    IPlugView* view = plugin->controller()->createView("editor");
    ASSERT_NE(view, nullptr);
    PlugFrame frame;
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(parent, kPlatformType), kResultOk);
    plugin.reset();
    frame.fireTimers();
    EXPECT_EQ(view->removed(), kResultOk);
    view->release();
}

} // namespace

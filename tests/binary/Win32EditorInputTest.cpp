// SPDX-License-Identifier: MIT
// The editor of the built plug-in in a real Win32 window (under Wine on Linux), its mouse
// messages dispatched by the host's message loop. A touchpad tap delivers the press and the
// release together (0 ms): by the time anything reads the mouse state, the button is up again,
// so the press, its position and its buttons must come from the press message itself.
#include "tests/binary/EditorPluginFolder.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

namespace {

// The pad, 64 x 48 at (20, 30): its centre is position 0.5 and cutoff 0.5.
constexpr const char* kLayout = "1 Pad XYPad 0 20 30 pad$ 0 0 127 1\n"
                                "9 Resonance Knob 0 200 200 resonance$ 0 0 127 1\n";
constexpr int kPadCentreX = 52;
constexpr int kPadCentreY = 54;

void dispatchMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

class Win32EditorInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::setEnvironment("KESTRA_GUI", "");
        plugin.build(kLayout);
        ASSERT_TRUE(plugin.library) << plugin.error;
        host = std::make_unique<PluginHost>(*plugin.library);
        ASSERT_NE(host->open(), nullptr);
        parent = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500,
                                 400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        ASSERT_EQ(host->dispatch(effEditOpen, 0, 0, parent), 1);
        frame = FindWindowExA(parent, nullptr, "KestraFrame", nullptr);
        ASSERT_NE(frame, nullptr);
        dispatchMessages();
        host->clearCalls();
    }

    void TearDown() override {
        if (host && host->effect()) {
            host->dispatch(effEditClose);
            host->close();
        }
        host.reset();
        if (parent)
            DestroyWindow(parent);
        fixtures::setEnvironment("KESTRA_GUI", "headless");
    }

    fixtures::EditorPluginFolder plugin;
    std::unique_ptr<PluginHost> host;
    HWND parent = nullptr;
    HWND frame = nullptr;
};

// A tap on the pad is a whole pad gesture: the repeat starts at the press (forwards for the left
// button, backwards for the right) and ends at the release.
TEST_F(Win32EditorInputTest, ATapWhosePressAndReleaseArriveTogetherPlaysThePad) {
    constexpr int32_t kBegin = audioMasterBeginEdit;
    constexpr int32_t kSet = audioMasterAutomate;
    constexpr int32_t kEnd = audioMasterEndEdit;
    const struct {
        UINT down, up;
        WPARAM held;
        float reverse;
    } taps[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 0.0f},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 1.0f},
    };
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.down == WM_LBUTTONDOWN ? "left button" : "right button");
        host->clearCalls();
        const LPARAM where = MAKELPARAM(kPadCentreX, kPadCentreY);
        ASSERT_TRUE(PostMessageA(frame, tap.down, tap.held, where));
        ASSERT_TRUE(PostMessageA(frame, tap.up, 0, where));
        dispatchMessages();
        host->dispatch(effEditIdle);
        const std::vector<EditCall> expected = {
            {kBegin, 3, 0.0f}, {kBegin, 4, 0.0f}, {kBegin, 5, 0.0f}, {kBegin, 6, 0.0f},
            {kSet, 3, 0.5f},   {kSet, 4, 0.5f},   {kSet, 5, 1.0f},   {kSet, 6, tap.reverse},
            {kSet, 3, 0.0f},   {kSet, 4, 0.0f},   {kSet, 5, 0.0f},   {kSet, 6, 0.0f},
            {kEnd, 3, 0.0f},   {kEnd, 4, 0.0f},   {kEnd, 5, 0.0f},   {kEnd, 6, 0.0f},
        };
        EXPECT_EQ(host->editCalls(), expected);
        EXPECT_EQ(host->getParameter(5), 0.0f) << "the release ends the repeat";
    }
}

} // namespace

// SPDX-License-Identifier: MIT
// The editor through the built plug-in, as a host drives it: a copy of the module beside a small
// fixture skin, the headless window backend, and pointer gestures played from a script file.
#include "host/PluginHost.h"
#include "tests/binary/EditorPluginFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every widget is 64 x 48 (the fixture bitmaps) at its layout position; the horizontal slider's
// handle is as large as the slider, so its leading edge moves from 250 to 265.
constexpr const char* kLayout = "0 Mode Menu 0 100 30 Divisions,Fine,Pitched$ 0 0 127 1\n"
                                "1 Pad XYPad 0 20 30 pad$ 0 0 127 1\n"
                                "3 Position Knob 0 100 60 position$ 0 0 127 1\n"
                                "4 Cutoff SliderV 0 180 30 cutoff$ 0 0 127 1\n"
                                "6 Reverse SliderH 0 250 30 reverse$ 0 0 127 1\n"
                                "7 Filter Menu 0 250 100 Off,Low-pass,High-pass$ 0 0 127 1\n"
                                "9 Resonance Knob 0 100 120 resonance$ 0 0 127 1\n";

class EditorBinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::setEnvironment("KESTRA_GUI", "headless");
        plugin.build(kLayout);
        ASSERT_TRUE(plugin.library) << plugin.error;
        scriptPath = plugin.path() / "pointer.txt";
        host = std::make_unique<PluginHost>(*plugin.library);
        ASSERT_NE(host->open(), nullptr);
    }

    void TearDown() override {
        if (host && host->effect())
            host->close();
        host.reset();
        fixtures::setEnvironment("KESTRA_GUI_SCRIPT", "");
        fixtures::setEnvironment("KESTRA_GUI", "headless");
    }

    void playScript(const std::string& text) {
        std::ofstream(scriptPath) << text;
        fixtures::setEnvironment("KESTRA_GUI_SCRIPT", scriptPath.string());
    }

    fixtures::EditorPluginFolder plugin;
    fs::path scriptPath;
    std::unique_ptr<PluginHost> host;
};

TEST_F(EditorBinaryTest, AnnouncesAnEditorOfFourHundredByTwoSeventyFive) {
    EXPECT_EQ(host->effect()->flags & effFlagsHasEditor, effFlagsHasEditor);
    ERect* rect = nullptr;
    ASSERT_EQ(host->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 400);
    EXPECT_EQ(rect->bottom - rect->top, 275);
}

// One block of the audio thread: whether the repeat switch was on all through it, and whether
// the output was the dry input.
struct BlockRecord {
    bool repeatOnThroughout;
    bool repeatOffThroughout;
    bool dry;
};

TEST_F(EditorBinaryTest, PadDragAutomatesItsFourParametersOnEachChangeWhileTheEngineRepeats) {
    constexpr int kHeldPasses = 150;
    std::string script = "press 1 20 30\nstate 1 20 30\n"
                         "state 1 36 42\n"  // (0.25, 0.25)
                         "state 5 52 54\n"; // (0.5, 0.5), right button too
    for (int i = 0; i < kHeldPasses; ++i)
        script += "state 1 84 78\n"; // beyond the bottom-right corner: (1, 1), held there
    playScript(script);

    host->dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host->dispatch(effSetBlockSize, 0, 256);
    host->dispatch(effMainsChanged, 0, 1);

    std::atomic<bool> running{true};
    std::atomic<bool> gestureStarted{false};
    std::vector<BlockRecord> blocks; // written by the audio thread only, until it is joined
    std::atomic<std::size_t> blockCount{0};
    std::atomic<std::size_t> heldBlockCount{0}; // blocks with the switch on all through
    // The editor's thread waits at the pad's last change (the corner, pass 3) until the audio
    // thread has rendered blocks with the pad held: how many blocks fall inside the gesture then
    // depends on no scheduling, however loaded the machine.
    constexpr std::size_t kHeldBlocks = 8;
    std::size_t automateCalls = 0;
    host->onAutomate = [&](const AutomationCall&) {
        if (++automateCalls != 4 * 4)
            return;
        const std::size_t awaited = heldBlockCount.load() + kHeldBlocks;
        while (heldBlockCount.load() < awaited)
            std::this_thread::yield();
    };
    std::thread audio([&] {
        constexpr int kFrames = 256;
        std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
        uint32_t noise = 12345;
        while (running.load()) {
            for (int i = 0; i < kFrames; ++i) {
                noise = noise * 1664525u + 1013904223u;
                inL[std::size_t(i)] = float(int32_t(noise)) / 2147483648.0f * 0.5f;
                inR[std::size_t(i)] = -inL[std::size_t(i)];
            }
            float* inputs[] = {inL.data(), inR.data()};
            float* outputs[] = {outL.data(), outR.data()};
            const bool before = host->getParameter(5) > 0.5f;
            host->processReplacing(inputs, outputs, kFrames);
            const bool after = host->getParameter(5) > 0.5f;
            blocks.push_back({before && after, !before && !after && !gestureStarted.load(),
                              outL == inL && outR == inR});
            if (before)
                gestureStarted.store(true);
            if (before && after)
                heldBlockCount.fetch_add(1);
            blockCount.store(blocks.size());
        }
    });
    // Let the engine run dry for a while, then open the editor: the scripted press reaches the
    // pad at the editor's first idle pass, inside effEditOpen, and the gesture runs until the
    // script releases the buttons.
    while (blockCount.load() < 50)
        std::this_thread::yield();
    const intptr_t opened = host->dispatch(effEditOpen);
    const std::size_t blocksAfterRelease = blockCount.load() + 20;
    while (blockCount.load() < blocksAfterRelease)
        std::this_thread::yield();
    running.store(false);
    audio.join();
    host->dispatch(effEditClose);
    host->onAutomate = nullptr;
    ASSERT_EQ(opened, 1);

    // One round at the press, one per change, none while the pointer rests, zeros at the end.
    const std::vector<AutomationCall> calls = host->automationCalls();
    ASSERT_EQ(calls.size(), std::size_t(4 * 5));
    for (std::size_t i = 0; i < calls.size(); ++i)
        ASSERT_EQ(calls[i].index, int32_t(3 + i % 4)) << "call " << i;
    auto pass = [&calls](std::size_t n) {
        return std::vector<float>{calls[4 * n].value, calls[4 * n + 1].value,
                                  calls[4 * n + 2].value, calls[4 * n + 3].value};
    };
    EXPECT_EQ(pass(0), (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(pass(1), (std::vector<float>{0.25f, 0.25f, 1.0f, 0.0f}));
    EXPECT_EQ(pass(2), (std::vector<float>{0.5f, 0.5f, 1.0f, 1.0f}));
    EXPECT_EQ(pass(3), (std::vector<float>{1.0f, 1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(pass(4), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(host->getParameter(5), 0.0f);

    int repeated = 0;
    for (const BlockRecord& block : blocks) {
        if (block.repeatOffThroughout) {
            EXPECT_TRUE(block.dry) << "before the press the input passes unchanged";
        }
        if (block.repeatOnThroughout && !block.dry)
            ++repeated;
    }
    EXPECT_GT(repeated, 0) << "no block played a repeat while the pad was held";
}

// A parameter change from the audio thread shows in the open editor after one effEditIdle: the
// picture then is the one an editor opened with the new value shows. The reverse slider's
// handle gets a colour of its own so its position is seen.
TEST_F(EditorBinaryTest, AnOpenEditorShowsAnAudioThreadChangeWithinOneIdle) {
    plugin.writeBitmap("Slider1Handle.bmp", 8, fixtures::kSkinBitmapHeight,
                       fixtures::Rgb{230, 20, 20});
    auto picture = [this](const char* name, auto whileOpen) {
        const fs::path file = plugin.path() / name;
        fixtures::setEnvironment("KESTRA_GUI_SNAPSHOT", file.string());
        EXPECT_EQ(host->dispatch(effEditOpen), 1) << name;
        whileOpen();
        host->dispatch(effEditClose);
        fixtures::setEnvironment("KESTRA_GUI_SNAPSHOT", "");
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_FALSE(bytes.empty()) << name;
        return bytes;
    };
    const std::vector<char> before = picture("before.png", [] {});
    const std::vector<char> changed = picture("changed.png", [this] {
        std::thread audio([this] { host->setParameter(6, 1.0f); });
        audio.join();
        host->dispatch(effEditIdle);
    });
    const std::vector<char> reopened = picture("reopened.png", [] {});
    EXPECT_NE(changed, before) << "the handle moved";
    EXPECT_EQ(changed, reopened) << "as far as an editor opened at the new value shows it";
}

// Opening and closing many times, with parameter changes while open and while closed: a change
// after close must reach no widget (under the address sanitizer a stale one is a use after
// free), and nothing leaks (the leak checker of the sanitizer build).
TEST_F(EditorBinaryTest, OpenCloseHundredTimesWithParameterChangesInBetween) {
    for (int round = 0; round < 100; ++round) {
        ASSERT_EQ(host->dispatch(effEditOpen), 1) << round;
        host->dispatch(effEditIdle);
        for (int32_t p = 0; p < 10; ++p)
            host->setParameter(p, float((round + p) % 10) / 10.0f);
        host->dispatch(effEditIdle);
        host->dispatch(effEditClose);
        for (int32_t p = 0; p < 10; ++p)
            host->setParameter(p, float((round + p + 5) % 10) / 10.0f);
    }
    for (int32_t p = 0; p < 10; ++p)
        EXPECT_EQ(host->getParameter(p), float((99 + p + 5) % 10) / 10.0f) << p;
    EXPECT_EQ(host->automationCalls().size(), 0u);
}

// What a host sees of gestures: a begin before the first automate call of each parameter the
// gesture edits, an end after its last one, one pair per gesture, all before the next gesture.
TEST_F(EditorBinaryTest, EveryGestureIsBracketedByOneBeginAndOneEndPerParameter) {
    playScript("press 1 130 150\nstate 1 130 150\n" // the resonance knob, turned up twice
               "state 1 130 140\nstate 1 130 130\nstate 0 130 130\n"
               "press 1 130 150\nstate 1 130 150\nstate 0 130 150\n" // pressed, not moved
               "press 1 260 40\nstate 1 260 40\n"                    // the reverse slider
               "state 1 269 40\nstate 0 269 40\n"
               "press 1 30 40\nstate 1 30 40\nstate 1 52 54\nstate 0 52 54\n" // the pad
               "press 1 270 120\nchoose 2\n"    // the filter menu, opened by the press: High-pass
               "press 1 270 120\nchoose -1\n"); // dismissed: no gesture
    ASSERT_EQ(host->dispatch(effEditOpen), 1);
    host->dispatch(effEditClose);

    constexpr int32_t kBegin = audioMasterBeginEdit;
    constexpr int32_t kSet = audioMasterAutomate;
    constexpr int32_t kEnd = audioMasterEndEdit;
    const std::vector<EditCall> expected = {
        {kBegin, 9, 0.0f},        {kSet, 9, 0.05f},  {kSet, 9, 0.1f},   {kEnd, 9, 0.0f},
        {kBegin, 9, 0.0f},        {kEnd, 9, 0.0f}, // a press alone is a gesture without a change
        {kBegin, 6, 0.0f},        {kSet, 6, 1.0f},   {kEnd, 6, 0.0f},   {kBegin, 3, 0.0f},
        {kBegin, 4, 0.0f},        {kBegin, 5, 0.0f}, {kBegin, 6, 0.0f}, {kSet, 3, 10 / 64.0f},
        {kSet, 4, 10 / 48.0f},    {kSet, 5, 1.0f},   {kSet, 6, 0.0f},   {kSet, 3, 0.5f},
        {kSet, 4, 0.5f},          {kSet, 5, 1.0f},   {kSet, 6, 0.0f},   {kSet, 3, 0.0f},
        {kSet, 4, 0.0f},          {kSet, 5, 0.0f},   {kSet, 6, 0.0f},   {kEnd, 3, 0.0f},
        {kEnd, 4, 0.0f},          {kEnd, 5, 0.0f},   {kEnd, 6, 0.0f},   {kBegin, 7, 0.0f},
        {kSet, 7, 2.0f / 128.0f}, {kEnd, 7, 0.0f},
    };
    const std::vector<EditCall> calls = host->editCalls();
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].opcode, expected[i].opcode) << "call " << i;
        EXPECT_EQ(calls[i].index, expected[i].index) << "call " << i;
        EXPECT_NEAR(calls[i].value, expected[i].value, 1e-6) << "call " << i;
    }
}

// Reverse (slot 6) is a switch: the engine acts only on exactly 0 and 1. Dragging its slider
// sends only those, whichever is nearer the handle's place, and only when the state changes.
TEST_F(EditorBinaryTest, ASliderOnASwitchSlotSendsOnlyZeroOrOne) {
    playScript("press 1 260 40\nstate 1 260 40\n"
               "state 1 266 40\n" // 6 of 15 pixels: 0.4, nearer off
               "state 1 269 40\n" // 9 of 15: on
               "state 1 272 40\n" // 12 of 15: still on
               "state 1 262 40\n" // 2 of 15: off
               "state 1 268 40\n" // 8 of 15: on
               "state 0 268 40\n");
    ASSERT_EQ(host->dispatch(effEditOpen), 1);
    host->dispatch(effEditClose);
    std::vector<float> sent;
    for (const AutomationCall& call : host->automationCalls()) {
        EXPECT_EQ(call.index, 6);
        sent.push_back(call.value);
    }
    EXPECT_EQ(sent, (std::vector<float>{1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(host->getParameter(6), 1.0f);
}

// The switch slider's handle shows the state it snapped to: after a drag to 0.4 the picture is
// that of an editor opened with the switch off, after a drag to 0.6 that of one opened with it
// on. The handle gets a colour and a width of its own so its place is seen.
TEST_F(EditorBinaryTest, ASwitchSlidersHandleShowsTheStateItSnappedTo) {
    plugin.writeBitmap("Slider1Handle.bmp", 8, fixtures::kSkinBitmapHeight,
                       fixtures::Rgb{230, 20, 20});
    auto picture = [this](const char* name, const std::string& script) {
        const fs::path file = plugin.path() / name;
        fixtures::setEnvironment("KESTRA_GUI_SNAPSHOT", file.string());
        playScript(script);
        EXPECT_EQ(host->dispatch(effEditOpen), 1) << name;
        host->dispatch(effEditIdle);
        host->dispatch(effEditClose);
        fixtures::setEnvironment("KESTRA_GUI_SNAPSHOT", "");
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_FALSE(bytes.empty()) << name;
        return bytes;
    };
    // Taken one pixel right of its leading edge: the edge lands 6 and 9 of 15 pixels along.
    const std::vector<char> off = picture("off.png", "");
    const std::vector<char> draggedLow =
        picture("low.png", "press 1 251 40\nstate 1 251 40\nstate 1 257 40\nstate 0 257 40\n");
    EXPECT_EQ(host->getParameter(6), 0.0f);
    const std::vector<char> draggedHigh =
        picture("high.png", "press 1 251 40\nstate 1 251 40\nstate 1 260 40\nstate 0 260 40\n");
    EXPECT_EQ(host->getParameter(6), 1.0f);
    const std::vector<char> on = picture("on.png", "");
    EXPECT_NE(on, off);
    EXPECT_EQ(draggedLow, off);
    EXPECT_EQ(draggedHigh, on);
}

// The list line "40 120 255 My Skin" names a folder "My", which does not exist: the editor draws
// with the Default skin's bitmaps, the same picture as with Default chosen, and not black.
TEST_F(EditorBinaryTest, AListedSkinWithoutItsFolderDrawsWithTheDefaultSkin) {
    auto picture = [this](PluginHost& instance, const char* name) {
        const fs::path file = plugin.path() / name;
        fixtures::setEnvironment("KESTRA_GUI_SNAPSHOT", file.string());
        EXPECT_EQ(instance.dispatch(effEditOpen), 1) << name;
        instance.dispatch(effEditIdle);
        instance.dispatch(effEditClose);
        fixtures::setEnvironment("KESTRA_GUI_SNAPSHOT", "");
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>{std::istreambuf_iterator<char>(in), {}};
    };
    const std::vector<char> withDefault = picture(*host, "default.png");
    ASSERT_FALSE(withDefault.empty());
    std::ofstream(plugin.path() / "KestraSkins" / "skindex.txt")
        << "40 120 255 My Skin\n204 255 84 Default\n";
    PluginHost listed(*plugin.library);
    ASSERT_NE(listed.open(), nullptr);
    EXPECT_EQ(picture(listed, "my.png"), withDefault);
    listed.close();
}

// A host that asks for a window and cannot get one hears so; no editor is left open.
TEST_F(EditorBinaryTest, EditOpenAnswersZeroWhenNoWindowCanBeMade) {
    fixtures::setEnvironment("KESTRA_GUI", "");
    // Not a window: no X11 window has this id on a fresh server (nor without a display), and
    // no HWND is this value.
    void* notAWindow = reinterpret_cast<void*>(uintptr_t(0x7ffffff0));
    EXPECT_EQ(host->dispatch(effEditOpen, 0, 0, notAWindow), 0);
    host->dispatch(effEditIdle);
    host->setParameter(3, 0.5f); // reaches no widget
    host->dispatch(effEditIdle);
    host->dispatch(effEditClose);
    // The same host may try again: without a parent the editor opens headless, as it does for
    // any parent when asked to.
    EXPECT_EQ(host->dispatch(effEditOpen), 1);
    host->dispatch(effEditClose);
    fixtures::setEnvironment("KESTRA_GUI", "headless");
    EXPECT_EQ(host->dispatch(effEditOpen, 0, 0, notAWindow), 1);
    host->dispatch(effEditClose);
    EXPECT_TRUE(host->automationCalls().empty());
}

} // namespace

// The editor through the built plug-in, as a host drives it: a copy of the module beside a small
// fixture skin, the headless window backend, and pointer gestures played from a script file.
#include "host/PluginHost.h"
#include "tests/editor/SkinFiles.h"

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
using fixtures::Rgb;

const char* const kSkinFiles[] = {
    "knob.bmp",    "knobtick.bmp",      "Spectrum1.bmp", "SpectHandle.bmp",   "SpectHandle2.bmp",
    "Slider2.bmp", "Slider2Handle.bmp", "Slider1.bmp",   "Slider1Handle.bmp", "XYPad1.bmp",
    "XYPadC1.bmp", "XYPadC2.bmp",       "XYPadC3.bmp",   "XYPadC4.bmp",       "Menu1.bmp",
    "Menu2.bmp",   "ui1.bmp",           "ui2.bmp",
};

// The pad of the fixture layout: slot 1 at (20, 30), 64 x 48 like every fixture bitmap but ui1.
constexpr int kPadLeft = 20;
constexpr int kPadTop = 30;
constexpr int kBitmapWidth = 64;
constexpr int kBitmapHeight = 48;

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
        const fs::path base = folder.path();
        const fs::path module = base / fs::path(KESTRA_PLUGIN_PATH).filename();
        fs::copy_file(KESTRA_PLUGIN_PATH, module);
        const fs::path skins = base / "KestraSkins";
        fs::create_directories(skins / "Default");
        std::ofstream(skins / "param.txt") << kLayout;
        std::ofstream(skins / "skindex.txt") << "204 255 84 Default\n";
        for (const char* file : kSkinFiles) {
            const bool background = std::string(file) == "ui1.bmp";
            fixtures::writeBmp(skins / "Default" / file, background ? 400 : kBitmapWidth,
                               background ? 275 : kBitmapHeight, Rgb{40, 60, 80});
        }
        fixtures::setEnvironment("XDG_CONFIG_HOME", (base / "config").string());
        fixtures::setEnvironment("KESTRA_GUI", "headless");
        scriptPath = base / "pointer.txt";
        std::string error;
        library = PluginLibrary::load(module.string(), &error);
        ASSERT_TRUE(library) << error;
        // The first instance stores the skin choice; from then on instances look for the skins
        // beside the module.
        PluginHost first(*library);
        ASSERT_NE(first.open(), nullptr);
        first.close();
        host = std::make_unique<PluginHost>(*library);
        ASSERT_NE(host->open(), nullptr);
    }

    void TearDown() override {
        if (host && host->effect())
            host->close();
        host.reset();
        library.reset();
        fixtures::setEnvironment("KESTRA_GUI_SCRIPT", "");
    }

    void playScript(const std::string& text) {
        std::ofstream(scriptPath) << text;
        fixtures::setEnvironment("KESTRA_GUI_SCRIPT", scriptPath.string());
    }

    fixtures::TempFolder folder;
    fs::path scriptPath;
    std::unique_ptr<PluginLibrary> library;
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

TEST_F(EditorBinaryTest, PadDragAutomatesFourParametersPerPassWhileTheEngineRepeats) {
    constexpr int kHeldPasses = 150;
    std::string script = "press 1 20 30\nstate 1 20 30\n"
                         "state 1 36 42\n"  // (0.25, 0.25)
                         "state 5 52 54\n"; // (0.5, 0.5), right button too
    for (int i = 0; i < kHeldPasses; ++i)
        script += "state 1 84 78\n"; // beyond the bottom-right corner: (1, 1)
    playScript(script);

    host->dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host->dispatch(effSetBlockSize, 0, 256);
    host->dispatch(effMainsChanged, 0, 1);

    std::atomic<bool> running{true};
    std::atomic<bool> gestureStarted{false};
    std::vector<BlockRecord> blocks; // written by the audio thread only, until it is joined
    std::atomic<std::size_t> blockCount{0};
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
    ASSERT_EQ(opened, 1);

    const std::vector<AutomationCall> calls = host->automationCalls();
    ASSERT_EQ(calls.size(), std::size_t(4 * (kHeldPasses + 3)));
    for (std::size_t i = 0; i < calls.size(); ++i)
        ASSERT_EQ(calls[i].index, int32_t(3 + i % 4)) << "call " << i;
    auto pass = [&calls](std::size_t n) {
        return std::vector<float>{calls[4 * n].value, calls[4 * n + 1].value,
                                  calls[4 * n + 2].value, calls[4 * n + 3].value};
    };
    EXPECT_EQ(pass(0), (std::vector<float>{0.25f, 0.25f, 1.0f, 0.0f}));
    EXPECT_EQ(pass(1), (std::vector<float>{0.5f, 0.5f, 1.0f, 1.0f}));
    for (int n = 2; n < kHeldPasses + 2; ++n)
        ASSERT_EQ(pass(std::size_t(n)), (std::vector<float>{1.0f, 1.0f, 1.0f, 0.0f})) << n;
    EXPECT_EQ(pass(kHeldPasses + 2), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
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
    const fs::path skin = folder.path() / "KestraSkins" / "Default";
    fixtures::writeBmp(skin / "Slider1Handle.bmp", 8, kBitmapHeight, Rgb{230, 20, 20});
    auto picture = [this](const char* name, auto whileOpen) {
        const fs::path file = folder.path() / name;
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

} // namespace

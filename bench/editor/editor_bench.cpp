// SPDX-License-Identifier: MIT
// The editor's costs on the user-interface thread: one pressed redraw of the XY pad (the work of
// every tracking pass) and a whole open and close with the Default skin (bitmaps read from disk,
// widgets built, one idle pass), on the headless backend.
#include "core/ControlTable.h"
#include "core/LayoutReader.h"
#include "core/SkinCatalogue.h"
#include "editor/RepeatEditor.h"
#include "editor/XYPadControl.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/headless/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kPadSize = 196;

void BM_PadPressedDraw(benchmark::State& state) {
    const CRect frameRect(0, 0, 800, 600);
    CFrame frame(frameRect, std::make_unique<HeadlessWindow>(frameRect), nullptr);
    auto image = [](uint8_t level) {
        return new CBitmap(Surface(kPadSize, kPadSize, CColor{level, level, level, 255}));
    };
    CBitmap* images[5] = {image(20), image(200), image(150), image(100), image(50)};
    auto* pad = new XYPadControl(CRect(15, 49, 15 + kPadSize, 49 + kPadSize), nullptr, 1, images[0],
                                 images[1], images[2], images[3], images[4], &frame);
    frame.addView(pad);
    for (CBitmap* i : images)
        i->forget();
    pad->pressValue = 1.0f;
    float x = 0.0f;
    for (auto _ : state) {
        pad->xValue = x;
        pad->yValue = 1.0f - x;
        x = x < 1.0f ? x + 0.01f : 0.0f;
        pad->draw(frame.getContext());
        benchmark::DoNotOptimize(frame.getPicture().pixel(100, 100));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PadPressedDraw);

// The editor as the instance holds it, with the built Default skin and layout; edits go nowhere.
class BenchEditor : public EditorHost {
public:
    BenchEditor() {
        std::snprintf(skins.baseDirectory, sizeof skins.baseDirectory, "%s", KESTRA_SKINS_BASE);
        std::snprintf(skins.currentSkinName, sizeof skins.currentSkinName, "Default");
        editor = std::make_unique<RepeatEditor>(controls, skins, *this);
        loadLayout(controls, skins.baseDirectory);
    }
    RepeatEditor& repeatEditor() { return *editor; }

    void beginEdit(int32_t) override {}
    void performEdit(int32_t, float) override {}
    void endEdit(int32_t) override {}

    ControlTable controls;
    SkinCatalogue skins;
    std::unique_ptr<RepeatEditor> editor;
};

void BM_EditorOpenClose(benchmark::State& state) {
    setenv("KESTRA_GUI", "headless", 1);
    BenchEditor effect;
    for (auto _ : state) {
        if (!effect.repeatEditor().open(nullptr))
            state.SkipWithError("open refused");
        effect.repeatEditor().close();
    }
}
BENCHMARK(BM_EditorOpenClose)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

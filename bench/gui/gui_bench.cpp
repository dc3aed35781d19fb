// SPDX-License-Identifier: MIT
// Toolkit speed: the pressed XY pad's composition (one copy, four constant-opacity blends, one
// block copy), a full redraw of an 800 x 600 frame, and decoding a skin-sized BMP.
#include "platform/gui/BmpDecoder.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/headless/HeadlessWindow.h"
#include "tests/gui/BmpFixtures.h"

#include <benchmark/benchmark.h>

namespace {

CBitmap* solid(int w, int h, uint8_t level) {
    return new CBitmap(Surface(w, h, CColor{level, uint8_t(level / 2), 40, 255}));
}

void BM_PadPressedCompose(benchmark::State& state) {
    constexpr int w = 200, h = 150;
    CBitmap* pad = solid(w, h, 30);
    CBitmap* corners[4] = {solid(w, h, 200), solid(w, h, 150), solid(w, h, 100), solid(w, h, 50)};
    COffscreenContext offscreen(nullptr, w, h);
    Surface screen(800, 600);
    CDrawContext context(&screen, CPoint(), nullptr);
    const uint8_t opacities[4] = {81, 81, 66, 56};
    for (auto _ : state) {
        pad->draw(&offscreen, CRect(0, 0, w, h));
        for (int i = 0; i < 4; ++i)
            corners[i]->drawAlphaBlend(&offscreen, CRect(0, 0, w, h), CPoint(), opacities[i]);
        offscreen.copyFrom(&context, CRect(100, 60, 100 + w, 60 + h));
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
    pad->forget();
    for (CBitmap* c : corners)
        c->forget();
}
BENCHMARK(BM_PadPressedCompose);

void BM_FrameFullRedraw(benchmark::State& state) {
    constexpr CRect size(0, 0, 800, 600);
    CFrame frame(size, std::make_unique<HeadlessWindow>(size), nullptr);
    CBitmap* background = solid(400, 275, 90);
    frame.setBackground(background);
    background->forget();
    CBitmap* face = solid(48, 48, 160);
    CBitmap* tick = solid(6, 6, 250);
    for (int i = 0; i < 10; ++i)
        frame.addView(
            new CKnob(CRect(20 + 36 * i, 200, 68 + 36 * i, 248), nullptr, i, face, tick, CPoint()));
    face->forget();
    tick->forget();
    for (auto _ : state) {
        frame.setDirty(true);
        frame.idle();
    }
}
BENCHMARK(BM_FrameFullRedraw);

void BM_DecodeSkinBmp(benchmark::State& state) {
    const auto file = makeBmp(400, 275, 24, false, [](int x, int y) {
        return CColor{uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255};
    });
    for (auto _ : state) {
        Surface s = decodeBmp(file.data(), file.size());
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}
BENCHMARK(BM_DecodeSkinBmp);

} // namespace

BENCHMARK_MAIN();

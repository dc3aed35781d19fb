// SPDX-License-Identifier: MIT
// Small fixtures shared by the toolkit tests: bitmaps of known pixels, a view that paints one
// colour, a listener that records, a clock that only moves when told, and an editor whose frame
// a test can set.
#pragma once

#include "platform/gui/CBitmap.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/GuiEditor.h"
#include "platform/gui/headless/HeadlessWindow.h"

#include <memory>
#include <utility>
#include <vector>

// A bitmap of one colour. The caller owns its one reference.
inline CBitmap* solidBitmap(int width, int height, CColor color) {
    return new CBitmap(Surface(width, height, color));
}

// A bitmap whose pixel (x, y) is (x, y, 200): every pixel names its own position.
inline CBitmap* coordinateBitmap(int width, int height) {
    Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.row(y)[x] = packPixel(CColor{uint8_t(x), uint8_t(y), 200, 255});
    return new CBitmap(std::move(s));
}

class ColorView : public CView {
public:
    ColorView(const CRect& size, CColor color) : CView(size), color(color) {}
    void draw(CDrawContext* context) override {
        ++draws;
        context->fillRect(size, color);
    }
    void mouse(CDrawContext*, CPoint& where, long) override { presses.push_back(where); }

    CColor color;
    int draws = 0;
    std::vector<CPoint> presses;
};

struct RecordingListener : CControlListener {
    void valueChanged(CDrawContext*, CControl* control) override {
        values.push_back(control->getValue());
    }
    std::vector<float> values;
};

// Time advances only by sleeping (and by hand), so idle pacing runs without real waits.
class FakeClock : public IdleClock {
public:
    uint32_t milliseconds() override { return now; }
    void sleep(uint32_t ms) override {
        now += ms;
        ++naps;
    }
    uint32_t now = 1000;
    int naps = 0;
};

class TestEditor : public GuiEditor {
public:
    TestEditor() { setIdleClock(clock); }
    void setFrame(CFrame* newFrame) { frame = newFrame; }
    void setRect(const CRect& newRect) { rect = newRect; }
    void update() override { ++updates; }
    FakeClock clock;
    int updates = 0;
    int hostIdles = 0;

protected:
    void idleHost() override { ++hostIdles; }
};

// A frame on a headless window, with the window at hand for scripting.
struct HeadlessFrame {
    explicit HeadlessFrame(const CRect& size = CRect(0, 0, 200, 150), GuiEditor* editor = nullptr) {
        auto owned = std::make_unique<HeadlessWindow>(size);
        window = owned.get();
        frame = std::make_unique<CFrame>(size, std::move(owned), editor);
    }
    HeadlessWindow* window;
    std::unique_ptr<CFrame> frame;
};

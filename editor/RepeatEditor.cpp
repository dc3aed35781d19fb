#include "editor/RepeatEditor.h"

#include "core/ControlTable.h"
#include "editor/SkinCatalogue.h"
#include "editor/XYPadControl.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CSlider.h"
#include "platform/os/PathJoin.h"
#include "platform/os/TraceHook.h"

#include <cstring>
#include <memory>
#include <new>

// Spectrum1, SpectHandle, SpectHandle2 and ui2 are drawn by nothing; they are still read at
// every open with the rest, so a skin is always used as a complete set of 18 files.
const char* const kSkinBitmapFiles[kNumSkinBitmaps] = {
    "knob.bmp",    "knobtick.bmp",      "Spectrum1.bmp", "SpectHandle.bmp",   "SpectHandle2.bmp",
    "Slider2.bmp", "Slider2Handle.bmp", "Slider1.bmp",   "Slider1Handle.bmp", "XYPad1.bmp",
    "XYPadC1.bmp", "XYPadC2.bmp",       "XYPadC3.bmp",   "XYPadC4.bmp",       "Menu1.bmp",
    "Menu2.bmp",   "ui1.bmp",           "ui2.bmp",
};

namespace {

int bitmapWidth(const CBitmap* bitmap) {
    return bitmap ? bitmap->getWidth() : 0;
}
int bitmapHeight(const CBitmap* bitmap) {
    return bitmap ? bitmap->getHeight() : 0;
}

} // namespace

RepeatEditor::RepeatEditor(ControlTable& controls, const SkinCatalogue& skins, EditorHost& host)
    : controls(controls), skins(skins), host(host) {
    rect = CRect(0, 0, kEditorWidth, kEditorHeight);
    controls.detachControls();
}

RepeatEditor::~RepeatEditor() {
    // A host may close the plug-in with the editor still open. The control table is gone by
    // now, so only the frame and the bitmaps are released here.
    delete frame;
    frame = nullptr;
    releaseAll();
}

bool RepeatEditor::open(void* parentWindow) {
    // A host that opens twice without closing gets one window, not a second frame leaked.
    if (frame)
        close();
    GuiEditor::open(parentWindow);
    setKnobMode(kLinearMode);
    // The widgets start from the current values, so the marks up to now are spent.
    controls.takeChangedParameters();
    // Failed allocations leave the editor closed and clean; no exception reaches the host.
    try {
        frame = new CFrame(CRect(0, 0, kFrameWidth, kFrameHeight), parentWindow, this);
        loadSkinBitmaps();
        if (skinBitmaps[kBackgroundBitmap])
            frame->setBackground(skinBitmaps[kBackgroundBitmap]);
        for (int i = 0; i < kNumParams; ++i) {
            const ControlSlot& slot = controls.slots[i];
            if (slot.page == 0 && std::strcmp(slot.typeName, "None") != 0)
                createControl(slot.typeName, i, slot.x, slot.y, slot.description, slot.mapped());
        }
    } catch (const std::bad_alloc&) {
        TraceHook("editor open: out of memory", 0);
        close();
        return false;
    }
    for (int i = 0; i < kBackgroundBitmap; ++i)
        releaseBitmap(i);
    doIdleStuff();
    frame->setDirty(true);
    isOpen.store(true, std::memory_order_relaxed);
    return true;
}

void RepeatEditor::close() {
    isOpen.store(false, std::memory_order_relaxed);
    controls.detachControls();
    delete frame;
    frame = nullptr;
    releaseAll();
    GuiEditor::close();
}

void RepeatEditor::idle() {
    if (frame) {
        uint32_t changed = controls.takeChangedParameters();
        for (int32_t index = 0; changed != 0; ++index, changed >>= 1) {
            if (!(changed & 1u))
                continue;
            if (CControl* control = controls.slots[index].attached())
                control->setValue(controls.slots[index].mapped());
        }
    }
    GuiEditor::idle();
}

void RepeatEditor::loadSkinBitmaps() {
    for (int i = 0; i < kNumSkinBitmaps; ++i) {
        releaseBitmap(i);
        char path[kMaxPath];
        // A path that does not fit its buffer is refused, and the bitmap is then empty, like
        // one whose file is missing.
        if (!joinPath(path, skins.baseDirectory,
                      {kSkinsFolderName, skins.currentSkinName, kSkinBitmapFiles[i]}))
            path[0] = '\0';
        skinBitmaps[i] = new (std::nothrow) CBitmap(path);
        if (!skinBitmaps[i] && i == kBackgroundBitmap)
            TraceHook("Couldn't load background bitmap", 0);
    }
}

void RepeatEditor::createControl(const char* type, int index, int x, int y, const char* description,
                                 float value) {
    CBitmap* const* bitmaps = skinBitmaps;
    auto sized = [x, y](const CBitmap* sizeBitmap) {
        return CRect(x, y, x + bitmapWidth(sizeBitmap), y + bitmapHeight(sizeBitmap));
    };
    std::unique_ptr<CControl> control;
    if (std::strcmp(type, "Knob") == 0) {
        control =
            std::make_unique<CKnob>(sized(bitmaps[kKnobBitmap]), this, index, bitmaps[kKnobBitmap],
                                    bitmaps[kKnobHandleBitmap], CPoint(0, 0));
    } else if (std::strcmp(type, "SliderV") == 0) {
        const CRect size = sized(bitmaps[kVerticalSliderBitmap]);
        const int maxPos = size.bottom - bitmapHeight(bitmaps[kVerticalSliderHandleBitmap]);
        control = std::make_unique<CVerticalSlider>(
            size, this, index, size.top, maxPos, bitmaps[kVerticalSliderHandleBitmap],
            bitmaps[kVerticalSliderBitmap], CPoint(0, 0), kBottom);
    } else if (std::strcmp(type, "SliderH") == 0) {
        // The skins are drawn for this rule: the handle's height, not its width, and one pixel
        // less than the vertical slider's.
        const CRect size = sized(bitmaps[kHorizontalSliderBitmap]);
        const int maxPos = size.right - bitmapHeight(bitmaps[kHorizontalSliderHandleBitmap]) - 1;
        control = std::make_unique<CHorizontalSlider>(
            size, this, index, size.left, maxPos, bitmaps[kHorizontalSliderHandleBitmap],
            bitmaps[kHorizontalSliderBitmap], CPoint(0, 0), kLeft);
    } else if (std::strcmp(type, "XYPad") == 0) {
        control = std::make_unique<XYPadControl>(
            sized(bitmaps[kPadBitmap]), this, index, bitmaps[kPadBitmap],
            bitmaps[kPadTopLeftBitmap], bitmaps[kPadTopRightBitmap], bitmaps[kPadBottomLeftBitmap],
            bitmaps[kPadBottomRightBitmap], frame);
    } else if (std::strcmp(type, "Menu") == 0) {
        auto menu = std::make_unique<COptionMenu>(sized(bitmaps[kMenuClickedBitmap]), this, index,
                                                  bitmaps[kMenuBitmap], bitmaps[kMenuClickedBitmap],
                                                  kShadowText);
        menu->setFont(kNormalFont);
        menu->setFontColor(kBlackCColor);
        menu->setShadowColor(kGreyCColor);
        menu->setFrameColor(kBlackCColor);
        menu->setHoriAlign(kCenterText);
        forEachMenuEntry(description, [&menu](const char* entry) { menu->addEntry(entry, -1); });
        control = std::move(menu);
    } else {
        return;
    }
    control->setValue(value);
    CControl* widget = control.get();
    if (frame->addView(widget)) {
        control.release();
        controls.attachControl(index, widget);
    }
}

void RepeatEditor::valueChanged(CDrawContext* context, CControl* control) {
    const long tag = control->getTag();
    // Only a real pad in the pad's slot drives the repeat; any other widget there is read
    // through its value like every other control.
    if (auto* pad = dynamic_cast<XYPadControl*>(control); pad && tag == kPadTag) {
        host.performEdit(kSlotPosition, pad->xValue);
        host.performEdit(kSlotCutoff, pad->yValue);
        host.performEdit(kSlotRepeat, pad->pressValue);
        host.performEdit(kSlotReverse, pad->rightValue);
    } else {
        const int32_t index = int32_t(tag);
        host.performEdit(index, controls.normalizedFromMapped(index, control->getValue()));
    }
    control->update(context);
}

void RepeatEditor::releaseBitmap(int index) {
    if (skinBitmaps[index]) {
        skinBitmaps[index]->forget();
        skinBitmaps[index] = nullptr;
    }
}

void RepeatEditor::releaseAll() {
    for (int i = 0; i < kNumSkinBitmaps; ++i)
        releaseBitmap(i);
}

// SPDX-License-Identifier: MIT
#include "editor/RepeatEditor.h"

#include "core/ControlTable.h"
#include "core/SkinCatalogue.h"
#include "editor/ControlPlacement.h"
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
#include <utility>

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

// The slots the engine reads as switches: on at exactly 1, off at exactly 0.
bool isSwitchSlot(int index) {
    return index == kSlotRepeat || index == kSlotReverse;
}

// The parameters one gesture on control edits: the pad's four, or the control's own slot.
template <typename Visit> void forEachEditedParameter(CControl* control, Visit visit) {
    const long tag = control->getTag();
    if (dynamic_cast<XYPadControl*>(control) && tag == kPadTag) {
        for (int32_t index : {kSlotPosition, kSlotCutoff, kSlotRepeat, kSlotReverse})
            visit(index);
    } else if (tag >= 0 && tag < kNumParams) {
        visit(int32_t(tag));
    }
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
        const CRect frameSize(0, 0, kFrameWidth, kFrameHeight);
        // The window has the size the host is told (rect), not the frame's: a host window
        // larger than the editor shows its own background around it, not a black rest of the
        // frame. A host that asked for a window and gets none (a parent that is not a window,
        // no display) hears so, instead of holding an editor nobody can see.
        std::unique_ptr<FrameWindow> window = createFrameWindow(parentWindow, rect);
        if (!window) {
            TraceHook("editor open: no window", 0);
            close();
            return false;
        }
        frame = new CFrame(frameSize, std::move(window), this);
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
    // A control still held (the host closes the editor during a drag) lets go first, so a
    // held pad ends its repeat and the host hears the gesture end.
    if (frame)
        frame->endGesture();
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
    // A control whose rectangle or handle range does not fit the toolkit's coordinates is not
    // created; placed is false for it.
    bool placed = true;
    auto sized = [x, y, &placed](const CBitmap* sizeBitmap) {
        const auto rectangle =
            controlRectangle(x, y, bitmapWidth(sizeBitmap), bitmapHeight(sizeBitmap));
        placed = placed && rectangle;
        return rectangle.value_or(CRect());
    };
    auto edge = [&placed](int64_t position) {
        const auto coordinate = controlCoordinate(position);
        placed = placed && coordinate;
        return coordinate.value_or(0);
    };
    std::unique_ptr<CControl> control;
    if (std::strcmp(type, "Knob") == 0) {
        control =
            std::make_unique<CKnob>(sized(bitmaps[kKnobBitmap]), this, index, bitmaps[kKnobBitmap],
                                    bitmaps[kKnobHandleBitmap], CPoint(0, 0));
    } else if (std::strcmp(type, "SliderV") == 0) {
        const CRect size = sized(bitmaps[kVerticalSliderBitmap]);
        const int maxPos =
            edge(int64_t{size.bottom} - bitmapHeight(bitmaps[kVerticalSliderHandleBitmap]));
        control = std::make_unique<CVerticalSlider>(
            size, this, index, size.top, maxPos, bitmaps[kVerticalSliderHandleBitmap],
            bitmaps[kVerticalSliderBitmap], CPoint(0, 0), kBottom);
    } else if (std::strcmp(type, "SliderH") == 0) {
        // The skins are drawn for this rule: the handle's height, not its width, and one pixel
        // less than the vertical slider's.
        const CRect size = sized(bitmaps[kHorizontalSliderBitmap]);
        const int maxPos =
            edge(int64_t{size.right} - bitmapHeight(bitmaps[kHorizontalSliderHandleBitmap]) - 1);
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
        // A menu names the entry the parameter texts name: for the controls the engine reads,
        // the one it plays.
        menu->setEntryRule([index](float value) { return menuEntryOf(index, value); });
        control = std::move(menu);
    } else {
        return;
    }
    if (!placed)
        return;
    control->setValue(value);
    // The engine acts on a switch slot only at exactly 0 and 1: a slider there is a switch.
    if (auto* slider = dynamic_cast<CSlider*>(control.get()))
        slider->setTwoState(isSwitchSlot(index));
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

void RepeatEditor::controlBeginEdit(CControl* control) {
    forEachEditedParameter(control, [this](int32_t index) { host.beginEdit(index); });
}

void RepeatEditor::controlEndEdit(CControl* control) {
    forEachEditedParameter(control, [this](int32_t index) { host.endEdit(index); });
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

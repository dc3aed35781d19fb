// SPDX-License-Identifier: MIT
// The plug-in's editor window. At each open it builds an 800 x 600 frame, loads the current
// skin's 18 bitmaps and creates a widget for each of the parameter slots 0..9 that the layout
// places on page 0: knobs, vertical and horizontal sliders, option menus and the XY pad. It
// registers every widget in its slot, shows the parameters the control table marks as changed
// at each idle, and turns the user's edits into edits of its EditorHost. The host is told the
// editor is 400 x 275, and the frame's window has that size: it shows the frame's top-left
// 400 x 275.
//
// Threads: construction inside the instance's constructor; open, close, idle and everything the
// widgets report on the host's user-interface thread. Parameter changes on other threads reach
// it only as the table's marks.
//
// The editor reaches the instance only through its EditorHost, the control table and the skin
// catalogue. The destructor touches neither the table nor the host.
#pragma once

#include "core/MenuEntries.h"
#include "editor/EditorHost.h"
#include "platform/gui/CControl.h"
#include "platform/gui/GuiEditor.h"

#include <atomic>
#include <cstdint>

class CBitmap;
class SkinCatalogue;
struct ControlTable;

// The skin's bitmap files, in the order of the editor's bitmap table.
enum SkinBitmap {
    kKnobBitmap,
    kKnobHandleBitmap,
    kSpectrumBitmap,
    kSpectrumHandleBitmap,
    kSpectrumHandle2Bitmap,
    kVerticalSliderBitmap,
    kVerticalSliderHandleBitmap,
    kHorizontalSliderBitmap,
    kHorizontalSliderHandleBitmap,
    kPadBitmap,
    kPadTopLeftBitmap,
    kPadTopRightBitmap,
    kPadBottomLeftBitmap,
    kPadBottomRightBitmap,
    kMenuClickedBitmap,
    kMenuBitmap,
    kBackgroundBitmap,
    kSecondBackgroundBitmap,
    kNumSkinBitmaps
};

extern const char* const kSkinBitmapFiles[kNumSkinBitmaps];

constexpr int kEditorWidth = 400;
constexpr int kEditorHeight = 275;
constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;
// The slot whose control is taken to be the XY pad; it drives parameters 3, 4, 5 and 6.
constexpr long kPadTag = 1;

class RepeatEditor : public GuiEditor, public CControlListener {
public:
    RepeatEditor(ControlTable& controls, const SkinCatalogue& skins, EditorHost& host);
    ~RepeatEditor() override;

    // Builds frame and widgets; false, with no frame left behind, when no window could be made
    // in the parent (or memory ran out).
    bool open(void* parentWindow) override;
    // Detaches the slots, then destroys frame and widgets.
    void close() override;
    // Shows the values of the parameters changed since the last idle in their widgets, then
    // lets the frame handle its events and redraw.
    void idle() override;

    void valueChanged(CDrawContext* context, CControl* control) override;
    // A gesture's begin and end reach the host for every parameter the control edits (the pad's
    // four, another control's own), so the host groups the automation between them.
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;

    bool isEditorOpen() const { return isOpen.load(std::memory_order_relaxed); }

protected:
    void idleHost() override { host.hostIdle(); }

private:
    void loadSkinBitmaps();
    void createControl(const char* type, int index, int x, int y, const char* description,
                       float value);
    // Drops the editor's reference on bitmap index, if it holds one.
    void releaseBitmap(int index);
    void releaseAll();

    CBitmap* skinBitmaps[kNumSkinBitmaps] = {};
    std::atomic<bool> isOpen{false};
    ControlTable& controls;
    const SkinCatalogue& skins;
    EditorHost& host;
};

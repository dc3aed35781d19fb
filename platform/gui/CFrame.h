// The editor's top view: owns its views and its window, composes the picture and sends mouse
// presses to the views.
//
// Views are drawn in the order they were added, so a later view covers an earlier one, and a
// press goes to the topmost (latest added) mouse-enabled view holding the point, edges included.
// Redrawing is lazy: a dirty view or a dirty frame is drawn into the picture at the next idle and
// only the changed area is shown.
#pragma once

#include "platform/gui/CDrawContext.h"
#include "platform/gui/FrameWindow.h"
#include "platform/gui/Surface.h"

#include <memory>
#include <vector>

class GuiEditor;
class CBitmap;
class CView;

class CFrame : private FrameEvents {
public:
    // Opens a window of the frame's size inside parentWindow through createFrameWindow.
    CFrame(const CRect& size, void* parentWindow, GuiEditor* editor);
    // Uses the given window, whichever backend made it.
    CFrame(const CRect& size, std::unique_ptr<FrameWindow> window, GuiEditor* editor);
    // Deletes every view, drops the background and closes the window.
    ~CFrame() override;

    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    // The frame takes ownership of view; false (and nothing owned) for null or a view it holds.
    bool addView(CView* view);
    int getNbViews() const { return int(views.size()); }
    CView* getView(int index) const;

    // Drawn at its own size from the frame's top-left corner, under every view; the frame takes
    // a reference.
    void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

    // A dirty frame redraws everything at the next idle.
    void setDirty(bool state = true) { dirty = state; }
    bool isDirty() const { return dirty; }

    // Handles pending window events, redraws dirty views (or everything, when the frame is dirty)
    // into the picture and shows what changed.
    void idle();
    // Runs the editor's doIdleStuff (see GuiEditor); nothing without an editor.
    void doIdleStuff();

    // The knob mode the editor set (kCircularMode without an editor).
    int getKnobMode() const;

    const CRect& getViewSize() const { return size; }
    CDrawContext* getContext() { return &context; }
    const Surface& getPicture() const { return picture; }
    FrameWindow* getWindow() const { return window.get(); }
    GuiEditor* getEditor() const { return editor; }

    // Shows the part of the picture drawn since the last show, without waiting for the idle.
    void showChanges();

    // A button went down at where (frame coordinates). The window calls this; tests may too.
    void onMouseDown(CPoint where) override;

private:
    void onExpose(const CRect& area) override;
    // Draws background and views into area of the picture.
    void drawArea(const CRect& area);

    CRect size;
    GuiEditor* editor;
    std::unique_ptr<FrameWindow> window;
    Surface picture;
    CDrawContext context;
    std::vector<CView*> views;
    CBitmap* background = nullptr;
    bool dirty = true;
    bool tracking = false; // inside a view's mouse: presses then belong to that gesture
};

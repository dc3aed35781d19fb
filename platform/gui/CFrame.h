// SPDX-License-Identifier: MIT
// The editor's top view: owns its views and its window, composes the picture and sends mouse
// presses to the views.
//
// Views are drawn in the order they were added, so a later view covers an earlier one, and a
// press goes to the topmost (latest added) mouse-enabled view holding the point, edges included.
// On a window that delivers pointer events the view that takes the press owns the gesture: the
// window's later moves, presses and releases go to it as they come, at the idles that pump them,
// and no call waits for the user. On a window that does not, the view follows the gesture in
// its polling loop (CView::mouse) before the press returns.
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

// What opens a popup menu through the frame: it hears of the choice once, the entry's index or
// -1, during openPopup or at a later idle.
class PopupClient {
public:
    virtual ~PopupClient() = default;
    virtual void popupClosed(CDrawContext* context, int chosen) = 0;
};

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

    // Opens the window's popup menu for client (see FrameWindow::popupMenu); without a window,
    // or while another menu is open, the client hears -1 at once.
    void openPopup(PopupClient* client, const PopupRequest& menu);

    // The window's pointer events (frame coordinates, the kLButton .. kAlt bits held after the
    // change). The window calls these; tests may too.
    void onMouseDown(CPoint where, long buttons) override;
    void onMouseMoved(CPoint where, long buttons) override;
    // Ends a gesture under way as if every button were released where the pointer was last
    // seen: the editor closes while the user holds a control.
    void endGesture();

private:
    void onExpose(const CRect& area) override;
    void onPopupClosed(int chosen) override;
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
    CView* owner = nullptr;             // the view whose gesture is under way, from events
    CPoint lastPointer;                 // where the last pointer event was
    PopupClient* popupClient = nullptr; // waits for the choice of an open popup menu
    bool busy = false; // inside a view's mouse handling: pointer events meanwhile are dropped
};

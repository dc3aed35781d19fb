// SPDX-License-Identifier: MIT
// A rectangle of the editor that draws itself and may take mouse presses. A view added to a
// frame belongs to the frame, which deletes it.
//
// Threads: everything runs on the host's user-interface thread except setDirty and isDirty,
// which the audio thread may reach through a control's setValue; the flag is a relaxed atomic.
#pragma once

#include "platform/gui/GuiTypes.h"

#include <atomic>

class CBitmap;
class CDrawContext;
class CFrame;

class CView {
public:
    explicit CView(const CRect& size);
    virtual ~CView();

    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    // Paints the view into the context at its rectangle (frame coordinates). The base draws
    // its background bitmap, if any, from the bitmap's top-left corner.
    virtual void draw(CDrawContext* context);
    // A mouse button went down at where (frame coordinates) on this view with buttons held (as
    // the window's press reported them), and the window reports nothing more of the gesture: the
    // view follows it here until it ends, polling the buttons and the pointer through the
    // context and letting the editor breathe (doIdleStuff) between polls. The base feeds the
    // press and the polls to onMouseDown and onMouseMoved below, so a view written for pointer
    // events behaves the same on either kind of window. The press is the window's, not a poll:
    // a tap whose release came with it (0 ms) has no button down by the time anything polls.
    virtual void mouse(CDrawContext* context, CPoint& where, long buttons);

    // Gestures by events. A press on the view: buttons are the kLButton .. kAlt bits held with
    // it. Answering true makes the view the owner of the gesture: every later move, press and
    // release reaches its onMouseMoved, with the buttons held then, until that answers false
    // (the gesture is over). The base takes no gesture.
    virtual bool onMouseDown(CDrawContext* context, CPoint where, long buttons);
    virtual bool onMouseMoved(CDrawContext* context, CPoint where, long buttons);

    // A dirty view is redrawn by the frame at its next idle.
    virtual void setDirty(bool state = true);
    virtual bool isDirty() const;
    // Clears the dirty flag and answers whether it was set, in one step, so a mark made by
    // another thread between the test and the redraw is never lost.
    bool takeDirty();

    // The frame asks this before giving a press to the view: edges included.
    virtual bool hitTest(const CPoint& where) const;
    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }

    const CRect& getViewSize() const { return size; }
    void setViewSize(const CRect& newSize);

    // The background bitmap; the view holds a reference on it.
    void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

    // Set by CFrame::addView.
    void setFrame(CFrame* owner) { frame = owner; }
    CFrame* getFrame() const { return frame; }

    // Lets the editor breathe during a polling mouse loop: reaches the editor's doIdleStuff
    // through the frame (redraws, host idle call). Does nothing outside a frame.
    virtual void doIdleStuff();

protected:
    CRect size;
    CFrame* frame = nullptr;
    CBitmap* background = nullptr;

private:
    std::atomic<bool> dirty{false};
    bool mouseEnabled = true;
};

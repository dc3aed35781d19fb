// SPDX-License-Identifier: MIT
// A view with a value, a tag and a listener told of every user change.
//
// Threads: setValue and setDirty may be called from the host's audio thread (parameter
// automation reaching an attached widget). They only store the value and the dirty flag as
// relaxed atomics: no allocation, no lock, no drawing. Everything else runs on the
// user-interface thread.
#pragma once

#include "platform/gui/CView.h"

#include <atomic>

class CControl;

class CControlListener {
public:
    virtual ~CControlListener() = default;
    // Called on the user-interface thread after each change the user makes to control.
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    // A gesture of the user on control begins and ends: every valueChanged of one drag, or the
    // one of a menu choice, comes between the two. A gesture may end without any change.
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
};

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener, long tag,
             CBitmap* background = nullptr);

    // Stores the value; a value different from the current one marks the control dirty.
    virtual void setValue(float newValue);
    virtual float getValue() const { return value.load(std::memory_order_relaxed); }

    long getTag() const { return tag; }
    void setTag(long newTag) { tag = newTag; }
    CControlListener* getListener() const { return listener; }

    // Redraws the control into the context if it is dirty, and leaves it clean.
    virtual void update(CDrawContext* context);

protected:
    // Tells the listener the user changed the value.
    void notifyListener(CDrawContext* context);
    // Tell the listener a gesture begins or ends.
    void beginEdit();
    void endEdit();

    CControlListener* listener;
    long tag;

private:
    std::atomic<float> value{0.0f};
};

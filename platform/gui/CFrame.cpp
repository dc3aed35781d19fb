// SPDX-License-Identifier: MIT
#include "platform/gui/CFrame.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CView.h"
#include "platform/gui/GuiEditor.h"

#include <algorithm>
#include <utility>

CFrame::CFrame(const CRect& size, void* parentWindow, GuiEditor* editor)
    : CFrame(size, createFrameWindow(parentWindow, size), editor) {}

CFrame::CFrame(const CRect& size, std::unique_ptr<FrameWindow> frameWindow, GuiEditor* editor)
    : size(size), editor(editor), window(std::move(frameWindow)),
      picture(size.width(), size.height()),
      context(&picture, CPoint(size.left, size.top), window.get()) {
    if (window)
        window->setEventSink(this);
}

CFrame::~CFrame() {
    if (window)
        window->setEventSink(nullptr);
    for (CView* view : views)
        delete view;
    if (background)
        background->forget();
}

bool CFrame::addView(CView* view) {
    if (!view || std::find(views.begin(), views.end(), view) != views.end())
        return false;
    views.push_back(view);
    view->setFrame(this);
    view->setDirty(true);
    return true;
}

CView* CFrame::getView(int index) const {
    return index >= 0 && index < int(views.size()) ? views[std::size_t(index)] : nullptr;
}

void CFrame::setBackground(CBitmap* bitmap) {
    if (bitmap)
        bitmap->remember();
    if (background)
        background->forget();
    background = bitmap;
    dirty = true;
}

void CFrame::drawArea(const CRect& area) {
    context.setClipRect(area);
    context.fillRect(area, kBlackCColor);
    if (background)
        background->draw(&context, CRect(size.left, size.top, size.left + background->getWidth(),
                                         size.top + background->getHeight()));
    for (CView* view : views)
        if (view->getViewSize().overlaps(area))
            view->draw(&context);
    context.resetClipRect();
}

void CFrame::idle() {
    if (window)
        window->pumpEvents();
    CRect area;
    if (dirty) {
        area = size;
        dirty = false;
        for (CView* view : views)
            view->takeDirty();
    } else {
        for (CView* view : views)
            if (view->takeDirty())
                area = area.united(view->getViewSize());
    }
    if (!area.isEmpty())
        drawArea(area);
    showChanges();
}

void CFrame::showChanges() {
    CRect damage = picture.takeDamage();
    if (window && !damage.isEmpty())
        window->show(picture, damage.offset(size.left, size.top));
}

void CFrame::doIdleStuff() {
    if (editor)
        editor->doIdleStuff();
}

int CFrame::getKnobMode() const {
    return editor ? editor->getKnobMode() : kCircularMode;
}

void CFrame::onMouseDown(CPoint where, long buttons) {
    if (busy)
        return;
    if (owner) { // another button during a gesture belongs to that gesture
        onMouseMoved(where, buttons);
        return;
    }
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        CView* view = *it;
        if (view->getMouseEnabled() && view->hitTest(where)) {
            busy = true;
            lastPointer = where;
            if (window && window->deliversPointerEvents()) {
                if (view->onMouseDown(&context, where, buttons))
                    owner = view;
            } else {
                view->mouse(&context, where, buttons);
            }
            busy = false;
            showChanges();
            return;
        }
    }
}

void CFrame::onMouseMoved(CPoint where, long buttons) {
    if (busy || !owner)
        return;
    lastPointer = where;
    busy = true;
    if (!owner->onMouseMoved(&context, where, buttons))
        owner = nullptr;
    busy = false;
}

void CFrame::endGesture() {
    onMouseMoved(lastPointer, 0);
}

void CFrame::openPopup(PopupClient* client, const PopupRequest& menu) {
    const int answer = window && !popupClient ? window->popupMenu(menu) : -1;
    if (answer == kPopupPending)
        popupClient = client;
    else
        client->popupClosed(&context, answer);
}

void CFrame::onPopupClosed(int chosen) {
    if (PopupClient* client = std::exchange(popupClient, nullptr))
        client->popupClosed(&context, chosen);
}

void CFrame::onExpose(const CRect&) {
    if (window)
        window->show(picture, size);
}

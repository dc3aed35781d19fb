// SPDX-License-Identifier: MIT
#include "platform/gui/COptionMenu.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"

#include <cmath>

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag,
                         CBitmap* background, CBitmap* bgWhenClick, long style)
    : CControl(size, listener, tag, background), bgWhenClick(bgWhenClick), style(style) {
    if (bgWhenClick)
        bgWhenClick->remember();
}

COptionMenu::~COptionMenu() {
    if (bgWhenClick)
        bgWhenClick->forget();
}

bool COptionMenu::addEntry(const char* text, long index) {
    if (!text || int(entries.size()) >= kMaxEntries)
        return false;
    if (index < 0 || index >= long(entries.size()))
        entries.emplace_back(text);
    else
        entries.insert(entries.begin() + index, text);
    setDirty(true);
    return true;
}

const char* COptionMenu::getEntry(long index) const {
    return index >= 0 && index < long(entries.size()) ? entries[std::size_t(index)].c_str()
                                                      : nullptr;
}

int COptionMenu::getCurrent() const {
    const float v = getValue();
    if (entryRule) {
        const int32_t entry = entryRule(v);
        return entry >= 0 && entry < int32_t(entries.size()) ? int(entry) : -1;
    }
    if (!(v > -0.5f) || v >= float(entries.size()) - 0.5f)
        return -1;
    return int(std::lround(v));
}

void COptionMenu::draw(CDrawContext* context) {
    CBitmap* look = popupOpen && bgWhenClick ? bgWhenClick : background;
    if (look) {
        look->draw(context, size);
    } else {
        context->fillRect(size, backColor);
        context->frameRect(size, frameColor);
    }
    const char* text = getEntry(getCurrent());
    if (!text || !*text)
        return;
    const FontSpec face = fontSpec(font);
    if (style & kShadowText) {
        CRect shadow = size;
        context->drawString(text, shadow.offset(1, 1), face, shadowColor, horiAlign);
    }
    context->drawString(text, size, face, fontColor, horiAlign);
}

bool COptionMenu::onMouseDown(CDrawContext* context, CPoint, long buttons) {
    if (!(buttons & (kLButton | kRButton)) || !frame || !frame->getWindow())
        return false;
    popupOpen = true;
    draw(context);
    frame->showChanges();
    frame->openPopup(this, PopupRequest{entries, getCurrent(), size, fontSpec(font)});
    return false;
}

void COptionMenu::popupClosed(CDrawContext* context, int chosen) {
    popupOpen = false;
    if (chosen >= 0 && chosen < int(entries.size())) {
        beginEdit();
        setValue(float(chosen));
        notifyListener(context);
        endEdit();
    }
    setDirty(true);
}

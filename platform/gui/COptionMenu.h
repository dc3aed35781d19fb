// SPDX-License-Identifier: MIT
// A menu button: shows the chosen entry's text on its background and, when pressed, opens the
// platform's popup menu. Its value is the chosen entry's index, counting from 0.
#pragma once

#include "platform/gui/CControl.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CSlider.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class COptionMenu : public CControl, public PopupClient {
public:
    // Entries beyond this many are refused.
    static constexpr int kMaxEntries = 1024;

    COptionMenu(const CRect& size, CControlListener* listener, long tag,
                CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr, long style = 0);
    ~COptionMenu() override;

    // Inserts text before entry index, or appends it for index -1 (or past the end).
    bool addEntry(const char* text, long index = -1);
    int getNbEntries() const { return int(entries.size()); }
    // The entry's text, or null outside 0..getNbEntries() - 1.
    const char* getEntry(long index) const;
    // The entry the value names, or -1 when it names none.
    int getCurrent() const;
    // How a value names an entry: the rule answers an entry index (an index outside the
    // entries names none). Without one the nearest index names it.
    using EntryRule = std::function<int32_t(float value)>;
    void setEntryRule(EntryRule rule) { entryRule = std::move(rule); }

    void setFont(CFont newFont) { font = newFont; }
    void setFontColor(CColor color) { fontColor = color; }
    void setShadowColor(CColor color) { shadowColor = color; }
    void setFrameColor(CColor color) { frameColor = color; }
    void setBackColor(CColor color) { backColor = color; }
    void setHoriAlign(CHoriTxtAlign align) { horiAlign = align; }

    // The background bitmap (bgWhenClick while the popup is open). Without a bitmap the menu
    // fills its back colour and outlines itself in the frame colour; a skin bitmap brings its own
    // border. The text is the current entry's; with kShadowText it is drawn first one pixel right
    // and down in the shadow colour, then in place in the font colour.
    void draw(CDrawContext* context) override;
    // A left or right press opens the popup; the menu takes no pointer events after the press.
    bool onMouseDown(CDrawContext* context, CPoint where, long buttons) override;
    // The popup's answer, at once or at a later idle: a chosen entry becomes the value and the
    // listener hears of it as one gesture; a dismissed popup changes nothing.
    void popupClosed(CDrawContext* context, int chosen) override;

private:
    std::vector<std::string> entries;
    CBitmap* bgWhenClick;
    long style;
    CFont font = kSystemFont;
    CColor fontColor = kWhiteCColor;
    CColor shadowColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor backColor = kBlackCColor;
    CHoriTxtAlign horiAlign = kCenterText;
    bool popupOpen = false;
    EntryRule entryRule;
};

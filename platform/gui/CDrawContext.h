// SPDX-License-Identifier: MIT
// The drawing-context contract the views draw through: a target surface addressed in frame
// coordinates, a clip rectangle, text, and the mouse state of the frame's window.
#pragma once

#include "platform/gui/FrameWindow.h"
#include "platform/gui/Surface.h"

class CFrame;

enum CFont {
    kSystemFont = 0,
    kNormalFontVeryBig,
    kNormalFontBig,
    kNormalFont, // "Arial", 12 pixels, normal weight
    kNormalFontSmall,
    kNormalFontVerySmall,
    kSymbolFont,
};

// The face, height and weight of a standard font; an unknown font reads as kNormalFont.
FontSpec fontSpec(CFont font);

class CDrawContext {
public:
    // Draws into target, whose pixel (0, 0) is the frame point origin; mouse state and text come
    // from window (none: no buttons, location (0, 0), no text).
    CDrawContext(Surface* target, CPoint origin, FrameWindow* window);
    virtual ~CDrawContext() = default;

    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // The mouse buttons and modifier keys held now (kLButton .. kAlt bits).
    long getMouseButtons();
    // The pointer now, in frame coordinates, also outside the window.
    void getMouseLocation(CPoint& where);

    // Frame coordinates; drawing outside is dropped. Defaults to the whole target.
    void setClipRect(const CRect& clip);
    CRect getClipRect() const;
    void resetClipRect();

    void fillRect(const CRect& rect, CColor color);
    // A one-pixel outline just inside rect.
    void frameRect(const CRect& rect, CColor color);
    void drawString(const char* text, const CRect& box, const FontSpec& font, CColor color,
                    CHoriTxtAlign align);

    // What bitmaps and off-screen contexts use: opaque copy and constant-opacity blend of
    // source into dest (frame coordinates) starting at srcOffset inside source.
    void copySurface(const Surface& source, const CRect& dest, CPoint srcOffset);
    void blendSurface(const Surface& source, const CRect& dest, CPoint srcOffset, uint8_t opacity);

    Surface* getSurface() const { return target; }
    FrameWindow* getWindow() const { return window; }

protected:
    CRect toSurface(const CRect& frameRect) const;

    Surface* target;
    CPoint origin;
    FrameWindow* window;
    CRect clip; // surface coordinates
};

// A drawing context with a surface of its own, filled with a colour at creation, for composing a
// picture before copying it to the screen in one step.
class COffscreenContext : public CDrawContext {
public:
    COffscreenContext(CFrame* frame, int width, int height, CColor background = kBlackCColor);

    int getWidth() const { return picture.width(); }
    int getHeight() const { return picture.height(); }

    // Copies this surface into dest's rect (dest's coordinates), starting at srcOffset here.
    void copyFrom(CDrawContext* dest, const CRect& rect, CPoint srcOffset = CPoint());

private:
    Surface picture;
};

// SPDX-License-Identifier: MIT
// The headless backend: a frame window without a screen, for tests and snapshots.
//
// The pointer is scripted. A script is a list of steps:
//   press B X Y   a button goes down at (X, Y) with the buttons B: the frame receives it at its
//                 next idle;
//   state B X Y   the next polled pointer state, the first one after a press being the first
//                 poll after it: getMouseButtons consumes one state per call and
//                 getMouseLocation reads the last one consumed;
//   choose N      the next popup menu answers entry N (-1: dismissed).
// B holds the kLButton .. kAlt bits, X and Y are frame coordinates. When the states that follow
// a press are used up, the buttons read as released at the last location, so every scripted
// gesture ends. A popup with no scripted choice is dismissed.
//
// Each show keeps the shown picture; writePng saves it. With the environment variable
// KESTRA_GUI_SCRIPT naming a script file, the window plays that file; with
// KESTRA_GUI_SNAPSHOT naming a file, the last picture is written there as PNG when the window
// closes.
#pragma once

#include "platform/gui/FrameWindow.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

struct PointerStep {
    enum Kind { kPress, kState, kChoose };
    Kind kind;
    long buttons;
    CPoint where;
    int choice;
};

// Reads a script (the text format above; "#" starts a comment line). Lines that are not a
// well-formed step are skipped; at most kMaxScriptSteps steps are kept.
constexpr std::size_t kMaxScriptSteps = 100000;
std::deque<PointerStep> parsePointerScript(std::string_view text);

class HeadlessWindow : public FrameWindow {
public:
    explicit HeadlessWindow(const CRect& size);
    ~HeadlessWindow() override;

    void press(long buttons, CPoint where) {
        steps.push_back({PointerStep::kPress, buttons, where, 0});
    }
    void state(long buttons, CPoint where) {
        steps.push_back({PointerStep::kState, buttons, where, 0});
    }
    void choose(int index) { steps.push_back({PointerStep::kChoose, 0, CPoint(), index}); }
    void play(std::deque<PointerStep> script);
    bool scriptDone() const { return steps.empty(); }

    // The picture as last shown, and how many times show ran.
    const Surface& shownPicture() const { return shown; }
    int showCount() const { return shows; }
    // The entries of the last popup opened, for tests.
    const std::vector<std::string>& lastPopupEntries() const { return lastPopup; }
    bool writePng(const char* path) const;

    void setEventSink(FrameEvents* newSink) override { sink = newSink; }
    void pumpEvents() override;
    // The script's states are polled: the frame follows a gesture in its polling loop.
    bool deliversPointerEvents() const override { return false; }
    long mouseButtons() override;
    CPoint mouseLocation() override { return location; }
    void show(const Surface& picture, const CRect& area) override;
    int popupMenu(const PopupRequest& menu) override;
    TextPainter& textPainter() override { return platformTextPainter(); }

private:
    CRect size;
    FrameEvents* sink = nullptr;
    std::deque<PointerStep> steps;
    CPoint location;
    Surface shown;
    int shows = 0;
    std::vector<std::string> lastPopup;
    std::string snapshotPath;
};

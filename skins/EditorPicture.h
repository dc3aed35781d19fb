// SPDX-License-Identifier: MIT
// The editor picture (ui1.bmp): faceplate, header, the two modules and a label for every
// control the layout places on page 0, so moving a control in param.txt moves its label.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace skins {

// The host shows the top-left 400 x 275 pixels of the 800 x 600 frame; the picture covers them.
inline constexpr int kEditorWidth = 400;
inline constexpr int kEditorHeight = 275;

// Where param.txt puts a slot's control.
struct Placement {
    int slot;
    std::string name;
    std::string type;
    int page;
    int x, y;
};

// Reads param.txt with the plug-in's own record format; stops at the first short record.
std::vector<Placement> readLayout(const char* path);
// Whether the editor makes a control for this record: slots 0 to 9 on page 0.
bool shownByEditor(const Placement& p);

void drawEditor(cairo_t* cr, const std::vector<Placement>& layout);

} // namespace skins

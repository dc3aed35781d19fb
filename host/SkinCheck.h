// SPDX-License-Identifier: MIT
// kestra-render --check-skin: a skin folder checked as the editor loads it, and the editor
// pictured with it.
#pragma once

#include <string>
#include <vector>

class AtomicOutputFile;

// What is wrong with the skin folder: a name the skin list cannot hold (white space, too short or
// too long), a bitmap missing, not decodable by the editor's BMP decoder, or of another size
// than the layout is drawn for. Empty when the skin is sound.
std::vector<std::string> skinFolderProblems(const std::string& folder);

// Opens the plug-in at pluginPath (Kestra) with the skin in folder as its current skin, in a
// private copy of its installation (the module, its layout, a skin list naming only this skin,
// and a settings store of its own), and writes the editor's picture into picture. The layout is
// the skin's own (param.txt in the folder above the skin) when there is one, else the plug-in's.
void writeEditorWithSkin(const std::string& pluginPath, const std::string& folder,
                         AtomicOutputFile& picture);

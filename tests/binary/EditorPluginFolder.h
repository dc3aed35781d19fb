// SPDX-License-Identifier: MIT
// The built plug-in in a folder of its own, as a user installs it: a copy of the module beside a
// KestraSkins folder holding a layout and one skin of one-colour bitmaps, and the settings store
// inside the folder. Tests that open the editor through the plug-in's entry point start here.
#pragma once

#include "host/PluginHost.h"
#include "tests/editor/SkinFiles.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fixtures {

inline const char* const kSkinBitmapFiles[] = {
    "knob.bmp",    "knobtick.bmp",      "Spectrum1.bmp", "SpectHandle.bmp",   "SpectHandle2.bmp",
    "Slider2.bmp", "Slider2Handle.bmp", "Slider1.bmp",   "Slider1Handle.bmp", "XYPad1.bmp",
    "XYPadC1.bmp", "XYPadC2.bmp",       "XYPadC3.bmp",   "XYPadC4.bmp",       "Menu1.bmp",
    "Menu2.bmp",   "ui1.bmp",           "ui2.bmp",
};

// Every bitmap but the 400 x 275 background is this size and colour unless a test writes its own.
constexpr int kSkinBitmapWidth = 64;
constexpr int kSkinBitmapHeight = 48;
constexpr Rgb kSkinColour{40, 60, 80};

class EditorPluginFolder {
public:
    // Writes the folder with the layout, loads the module from it and lets a first instance
    // store the skin choice, so that from then on instances look for the skins beside the module.
    // Empty library (and a reason in error) on failure.
    void build(const std::string& layout) {
        namespace fs = std::filesystem;
        const fs::path base = folder.path();
        const fs::path module = base / fs::path(KESTRA_PLUGIN_PATH).filename();
        fs::copy_file(KESTRA_PLUGIN_PATH, module);
        skinFolder = base / "KestraSkins" / "Default";
        fs::create_directories(skinFolder);
        std::ofstream(base / "KestraSkins" / "param.txt") << layout;
        std::ofstream(base / "KestraSkins" / "skindex.txt") << "204 255 84 Default\n";
        for (const char* file : kSkinBitmapFiles) {
            const bool background = std::string(file) == "ui1.bmp";
            writeBmp(skinFolder / file, background ? 400 : kSkinBitmapWidth,
                     background ? 275 : kSkinBitmapHeight, kSkinColour);
        }
        setEnvironment("XDG_CONFIG_HOME", (base / "config").string());
        library = PluginLibrary::load(module.string(), &error);
        if (!library)
            return;
        PluginHost first(*library);
        if (first.open())
            first.close();
    }

    // Replaces one bitmap of the skin (before the editor opens).
    void writeBitmap(const char* file, int width, int height, Rgb colour) const {
        writeBmp(skinFolder / file, width, height, colour);
    }

    std::filesystem::path path() const { return folder.path(); }

    TempFolder folder;
    std::filesystem::path skinFolder;
    std::unique_ptr<PluginLibrary> library;
    std::string error;
};

} // namespace fixtures

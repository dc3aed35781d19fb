// SPDX-License-Identifier: MIT
// Small fixtures for the editor's tests: solid-colour bitmaps, BMP files of chosen sizes in a
// temporary skin folder, and a RepeatEditor hosted the way the instance hosts it.
#pragma once

#include "core/ControlTable.h"
#include "core/SkinCatalogue.h"
#include "editor/RepeatEditor.h"
#include "platform/gui/CBitmap.h"
#include "tests/editor/SkinFiles.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fixtures {

inline CBitmap* solidBitmap(int width, int height, CColor colour) {
    return new CBitmap(Surface(width, height, colour));
}

inline Rgb toRgb(CColor c) {
    return Rgb{c.red, c.green, c.blue};
}

struct BitmapSpec {
    int width;
    int height;
    CColor colour;
};

// Colours a test can tell apart: each skin file has its own.
inline CColor fileColour(int index) {
    return CColor{uint8_t(20 + 12 * index), uint8_t(200 - 9 * index), uint8_t(60 + 7 * index), 255};
}

// A skin folder "<base>/KestraSkins/Default" with every editor bitmap at a default size; sizes
// overrides chosen files. A file of width 0 is left out.
class SkinFolder {
public:
    SkinFolder() {
        specs = {
            {40, 50, fileColour(0)},  {6, 6, fileColour(1)},      {10, 10, fileColour(2)},
            {4, 4, fileColour(3)},    {4, 4, fileColour(4)},      {20, 120, fileColour(5)},
            {20, 20, fileColour(6)},  {120, 16, fileColour(7)},   {20, 10, fileColour(8)},
            {64, 48, fileColour(9)},  {64, 48, fileColour(10)},   {64, 48, fileColour(11)},
            {64, 48, fileColour(12)}, {64, 48, fileColour(13)},   {90, 18, fileColour(14)},
            {90, 18, fileColour(15)}, {400, 275, fileColour(16)}, {8, 8, fileColour(17)},
        };
    }

    // Writes the files; answers the base directory, ending with its separator.
    std::string write(const TempFolder& folder) const {
        const auto skin = folder.path() / "KestraSkins" / "Default";
        std::filesystem::create_directories(skin);
        for (int i = 0; i < kNumSkinBitmaps; ++i)
            if (specs[std::size_t(i)].width > 0)
                writeBmp(skin / kSkinBitmapFiles[i], specs[std::size_t(i)].width,
                         specs[std::size_t(i)].height, toRgb(specs[std::size_t(i)].colour));
        return folder.path().string() + "/";
    }

    std::vector<BitmapSpec> specs;
};

struct Automation {
    int32_t index;
    float value;
    bool operator==(const Automation&) const = default;
};

// An editor with its control table and skin catalogue, hosted the way the instance hosts it:
// parameter changes go into the table, which marks them for the editor's next idle; the edits
// the editor reports are recorded and applied, as a format layer applies them.
class HostedEditor : public EditorHost {
public:
    explicit HostedEditor(const std::string& baseDirectory) {
        std::snprintf(skins.baseDirectory, sizeof skins.baseDirectory, "%s", baseDirectory.c_str());
        std::snprintf(skins.currentSkinName, sizeof skins.currentSkinName, "Default");
        editorUnderTest = std::make_unique<RepeatEditor>(controls, skins, *this);
    }

    void setParameter(int32_t index, float value) { controls.setParameter(index, value); }

    void layout(int slot, const char* type, int x, int y, const char* description = "x",
                int page = 0) {
        controls.slots[slot].setFromLayout("name", type, page, x, y, description, 0, 0.0f, 1.0f,
                                           true);
    }

    RepeatEditor& editor() { return *editorUnderTest; }

    void beginEdit(int32_t index) override { gestures.push_back({index, true}); }
    void performEdit(int32_t index, float value) override {
        automation.push_back({index, value});
        setParameter(index, value);
    }
    void endEdit(int32_t index) override { gestures.push_back({index, false}); }
    void hostIdle() override { ++idleCalls; }

    struct Gesture {
        int32_t index;
        bool begins;
        bool operator==(const Gesture&) const = default;
    };

    ControlTable controls;
    SkinCatalogue skins;
    std::vector<Automation> automation;
    std::vector<Gesture> gestures;
    int idleCalls = 0;

private:
    std::unique_ptr<RepeatEditor> editorUnderTest; // destroyed first, before table and skins
};

} // namespace fixtures

// SPDX-License-Identifier: MIT
// Checks the KestraSkins folder that the build puts beside the plug-in: the layout file read with
// the plug-in's record format, the skin list, and the Default skin's bitmaps as the editor will
// load and place them.
#include "skins/tests/BmpDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kSkins = KESTRA_SKINS_DIR;
const std::string kDefault = kSkins + "/Default/";

constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 275;

const std::array<const char*, 18> kSkinFiles = {
    "knob.bmp",    "knobtick.bmp",      "Spectrum1.bmp", "SpectHandle.bmp",   "SpectHandle2.bmp",
    "Slider2.bmp", "Slider2Handle.bmp", "Slider1.bmp",   "Slider1Handle.bmp", "XYPad1.bmp",
    "XYPadC1.bmp", "XYPadC2.bmp",       "XYPadC3.bmp",   "XYPadC4.bmp",       "Menu1.bmp",
    "Menu2.bmp",   "ui1.bmp",           "ui2.bmp"};

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t littleEndian(const std::vector<std::uint8_t>& b, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | b[at + static_cast<std::size_t>(i)];
    return value;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // top row first

    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

Image load(const std::string& file) {
    Image image;
    if (!skins::test::decodeBmp(readFile(kDefault + file), image.width, image.height, image.rgb))
        return {};
    return image;
}

bool nearlyEqual(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// Relative luminance as in the usual contrast-ratio definition (sRGB, linearised).
double luminance(Rgb c) {
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double meanLuminance(const Image& image, int x0, int y0, int w, int h) {
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            sum += luminance(image.at(x, y));
    return sum / (w * h);
}

// One layout record, read with the plug-in's own format.
struct Record {
    int slot = 0;
    std::string name, type;
    int page = 0, x = 0, y = 0;
    std::string description;
    int cc = 0, minimum = 0, maximum = 0, rand = 0;
};

std::vector<Record> readLayout() {
    std::vector<Record> records;
    std::FILE* file = std::fopen((kSkins + "/param.txt").c_str(), "rt");
    if (file == nullptr)
        return records;
    for (;;) {
        Record r;
        char name[256], type[256], description[512];
        const int fields = std::fscanf(file, "%d %255s %255s %d %d %d %511[^$]$ %d %d %d %d\n",
                                       &r.slot, name, type, &r.page, &r.x, &r.y, description, &r.cc,
                                       &r.minimum, &r.maximum, &r.rand);
        if (fields != 11) {
            EXPECT_EQ(fields, EOF) << "short record after slot " << r.slot;
            break;
        }
        r.name = name;
        r.type = type;
        r.description = description;
        records.push_back(r);
    }
    std::fclose(file);
    return records;
}

std::map<int, Record> layoutBySlot() {
    std::map<int, Record> bySlot;
    for (const Record& r : readLayout())
        bySlot[r.slot] = r;
    return bySlot;
}

// The editor splits a menu description at every comma and keeps empty pieces.
std::vector<std::string> menuEntries(const std::string& description) {
    std::vector<std::string> entries(1);
    for (char c : description) {
        if (c == ',')
            entries.emplace_back();
        else
            entries.back() += c;
    }
    return entries;
}

struct Rect {
    int left, top, right, bottom;
};

// The rectangle the editor gives a control: its layout position and its size bitmap's size.
Rect controlRect(const Record& r) {
    static const std::map<std::string, std::string> kSizeBitmap = {{"Knob", "knob.bmp"},
                                                                   {"SliderV", "Slider2.bmp"},
                                                                   {"SliderH", "Slider1.bmp"},
                                                                   {"XYPad", "XYPad1.bmp"},
                                                                   {"Menu", "Menu1.bmp"}};
    const Image size = load(kSizeBitmap.at(r.type));
    return {r.x, r.y, r.x + size.width, r.y + size.height};
}

bool makesControl(const Record& r) {
    static const std::set<std::string> kTypes = {"Knob", "SliderV", "SliderH", "XYPad", "Menu"};
    return r.page == 0 && r.slot >= 0 && r.slot <= 9 && kTypes.count(r.type) == 1;
}

// -----------------------------------------------------------------------------------------------

TEST(SkinFolder, EveryBitmapIsAnUncompressed24BitBottomUpBmp) {
    for (const char* file : kSkinFiles) {
        SCOPED_TRACE(file);
        const std::vector<std::uint8_t> bytes = readFile(kDefault + file);
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(littleEndian(bytes, 2, 4), bytes.size());
        EXPECT_EQ(littleEndian(bytes, 14, 4), 40u) << "BITMAPINFOHEADER";
        EXPECT_EQ(littleEndian(bytes, 28, 2), 24u) << "bits per pixel";
        EXPECT_EQ(littleEndian(bytes, 30, 4), 0u) << "compression";
        const auto height = static_cast<std::int32_t>(littleEndian(bytes, 22, 4));
        EXPECT_GT(height, 0) << "a positive height stores the rows bottom-up";

        int width = 0, decodedHeight = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(skins::test::decodeBmp(bytes, width, decodedHeight, rgb));
        EXPECT_EQ(width, static_cast<int>(littleEndian(bytes, 18, 4)));
        EXPECT_EQ(decodedHeight, height);
    }
}

TEST(SkinFolder, SkinListNamesTheDefaultSkinInItsColour) {
    std::FILE* file = std::fopen((kSkins + "/skindex.txt").c_str(), "rt");
    ASSERT_NE(file, nullptr);
    int r = 0, g = 0, b = 0;
    char name[64] = {};
    const int fields = std::fscanf(file, "%d %d %d %63s\n", &r, &g, &b, name);
    std::fclose(file);
    ASSERT_EQ(fields, 4);
    EXPECT_EQ(r, 204);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 84);
    EXPECT_STREQ(name, "Default");
}

TEST(SkinLayout, EveryParameterHasOneNamedRecordOnPageZero) {
    std::map<int, int> recordsPerSlot;
    std::set<std::string> names;
    for (const Record& r : readLayout()) {
        SCOPED_TRACE("slot " + std::to_string(r.slot));
        ++recordsPerSlot[r.slot];
        EXPECT_EQ(r.page, 0);
        EXPECT_GE(r.name.size(), 1u);
        EXPECT_LE(r.name.size(), 31u) << "longer names are cut by the plug-in";
        EXPECT_LE(r.type.size(), 31u);
        EXPECT_LE(r.description.size(), 127u) << "longer descriptions are cut by the plug-in";
        EXPECT_TRUE(names.insert(r.name).second) << "duplicate name " << r.name;
    }
    for (int slot = 0; slot <= 9; ++slot)
        EXPECT_EQ(recordsPerSlot[slot], 1) << "slot " << slot;
    EXPECT_EQ(recordsPerSlot.size(), 10u) << "records for slots beyond the ten parameters";
}

TEST(SkinLayout, EachParameterGetsAControlThatFitsItsValues) {
    const std::map<int, Record> layout = layoutBySlot();
    // Menus map a parameter to control units p * 128 and report entry indexes; everything the
    // engine reads as a plain 0..1 value (position, cutoff, resonance) or compares with exactly
    // 1.0 (the repeat switch and reverse, which the pad sets to 1.0) must not be a menu.
    const std::map<int, std::set<std::string>> allowed = {
        {0, {"Menu"}},
        {1, {"XYPad"}},
        {3, {"Knob", "SliderH", "SliderV"}},
        {4, {"Knob", "SliderH", "SliderV"}},
        {5, {"Knob", "SliderH", "SliderV", "None"}},
        {6, {"Knob", "SliderH", "SliderV", "None"}},
        {7, {"Menu"}},
        {9, {"Knob", "SliderH", "SliderV"}},
    };
    for (const auto& [slot, types] : allowed) {
        ASSERT_EQ(layout.count(slot), 1u) << "slot " << slot;
        EXPECT_EQ(types.count(layout.at(slot).type), 1u)
            << "slot " << slot << " has type " << layout.at(slot).type;
    }
    for (const auto& [slot, record] : layout) {
        if (slot != 1) {
            EXPECT_NE(record.type, "XYPad") << "only slot 1 is read as the pad, slot " << slot;
        }
    }
}

TEST(SkinLayout, MenusListTheEngineModesAndFilterTypesInValueOrder) {
    const std::map<int, Record> layout = layoutBySlot();
    ASSERT_EQ(layout.count(0), 1u);
    ASSERT_EQ(layout.count(7), 1u);
    // Entry k is control value k: repeat modes 0 beats, 1 fine beats, 2 pitched; filter types
    // 0 none, 1 low-pass, 2 high-pass.
    EXPECT_EQ(menuEntries(layout.at(0).description),
              (std::vector<std::string>{"Beats", "Fine", "Pitched"}));
    EXPECT_EQ(menuEntries(layout.at(7).description),
              (std::vector<std::string>{"Off", "Low-pass", "High-pass"}));
}

TEST(SkinGeometry, ControlsFitTheHostWindowWithoutOverlapping) {
    std::vector<std::pair<int, Rect>> placed;
    for (const Record& r : readLayout())
        if (makesControl(r))
            placed.emplace_back(r.slot, controlRect(r));
    ASSERT_EQ(placed.size(), 8u) << "controls on page 0";

    for (std::size_t i = 0; i < placed.size(); ++i) {
        const auto& [slot, a] = placed[i];
        SCOPED_TRACE("slot " + std::to_string(slot));
        EXPECT_LT(a.left, a.right);
        EXPECT_LT(a.top, a.bottom);
        EXPECT_GE(a.left, 0);
        EXPECT_GE(a.top, 0);
        EXPECT_LE(a.right, kWindowWidth);
        EXPECT_LE(a.bottom, kWindowHeight);
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Rect& b = placed[j].second;
            const bool apart =
                a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
            EXPECT_TRUE(apart) << "overlaps slot " << placed[j].first;
        }
    }
}

TEST(SkinGeometry, SliderHandlesTravelInsideTheirTracks) {
    // Horizontal: the handle's left edge runs from the track's left to right - handle height - 1.
    const Image track = load("Slider1.bmp");
    const Image handle = load("Slider1Handle.bmp");
    const int lastLeft = track.width - handle.height - 1;
    EXPECT_GT(lastLeft, 0) << "horizontal handle has no travel";
    EXPECT_LE(lastLeft + handle.width, track.width) << "horizontal handle leaves its track";
    EXPECT_LE(handle.height, track.height);

    // Vertical: the handle's top edge runs from the track's top to bottom - handle height.
    const Image fader = load("Slider2.bmp");
    const Image cap = load("Slider2Handle.bmp");
    EXPECT_GT(fader.height - cap.height, 0) << "vertical handle has no travel";
    EXPECT_LE(cap.width, fader.width);
}

TEST(SkinGeometry, CompanionImagesShareTheirControlsSize) {
    const Image pad = load("XYPad1.bmp");
    ASSERT_GT(pad.width, 0);
    for (const char* corner : {"XYPadC1.bmp", "XYPadC2.bmp", "XYPadC3.bmp", "XYPadC4.bmp"}) {
        const Image image = load(corner);
        EXPECT_EQ(image.width, pad.width) << corner;
        EXPECT_EQ(image.height, pad.height) << corner;
    }
    const Image menuPressed = load("Menu1.bmp"), menu = load("Menu2.bmp");
    EXPECT_EQ(menuPressed.width, menu.width);
    EXPECT_EQ(menuPressed.height, menu.height);
    const Image knob = load("knob.bmp"), tick = load("knobtick.bmp");
    EXPECT_LT(tick.width * 3, knob.width);
    EXPECT_LT(tick.height * 3, knob.height);
    const Image editor = load("ui1.bmp");
    EXPECT_GE(editor.width, kWindowWidth);
    EXPECT_GE(editor.height, kWindowHeight);
}

TEST(SkinLook, ControlBitmapsMatchTheFaceplateBeneathThem) {
    // Controls are copied opaquely over ui1.bmp, so their outer pixels must be the faceplate's.
    const Image editor = load("ui1.bmp");
    ASSERT_GE(editor.width, kWindowWidth);
    for (const Record& r : readLayout()) {
        if (!makesControl(r) || r.type == "XYPad")
            continue;
        SCOPED_TRACE("slot " + std::to_string(r.slot) + " " + r.type);
        const Rect rect = controlRect(r);
        const Image control = load(r.type == "Menu"      ? "Menu2.bmp"
                                   : r.type == "Knob"    ? "knob.bmp"
                                   : r.type == "SliderH" ? "Slider1.bmp"
                                                         : "Slider2.bmp");
        const int w = rect.right - rect.left, h = rect.bottom - rect.top;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            EXPECT_EQ(control.at(dx, dy), editor.at(rect.left + dx, rect.top + dy))
                << "corner (" << dx << ", " << dy << ")";
    }
}

TEST(SkinLook, KnobHandleLandsOnTheFlatCapAtEveryValue) {
    // The toolkit copies the handle opaquely, centred on the circle that keeps it 3 pixels
    // inside the knob's smaller side, at 225 degrees for value 0 and turning clockwise through
    // 270 degrees; its whole square must fall on knob pixels of its own background colour (a
    // difference of a level or two, from the cap's smoothed edge, cannot be seen).
    constexpr double kPi = 3.14159265358979323846;
    const Image knob = load("knob.bmp"), tick = load("knobtick.bmp");
    ASSERT_GT(knob.width, tick.width);
    const Rgb handleBackground = tick.at(0, 0);
    const double radius =
        std::min(knob.width, knob.height) / 2.0 - std::max(tick.width, tick.height) / 2.0 - 3.0;
    int mismatches = 0;
    for (int step = 0; step <= 200; ++step) {
        const double angle = 1.25 * kPi - step / 200.0 * 1.5 * kPi;
        const long cx = std::lround(knob.width / 2.0 + radius * std::cos(angle));
        const long cy = std::lround(knob.height / 2.0 - radius * std::sin(angle));
        const int left = static_cast<int>(cx) - tick.width / 2;
        const int top = static_cast<int>(cy) - tick.height / 2;
        ASSERT_GE(left, 0);
        ASSERT_GE(top, 0);
        ASSERT_LE(left + tick.width, knob.width);
        ASSERT_LE(top + tick.height, knob.height);
        for (int y = top; y < top + tick.height; ++y)
            for (int x = left; x < left + tick.width; ++x)
                if (!nearlyEqual(knob.at(x, y), handleBackground) && mismatches++ < 5)
                    ADD_FAILURE() << "value " << step / 200.0 << ": knob pixel (" << x << ", " << y
                                  << ") is " << knob.at(x, y) << ", the handle's corner "
                                  << handleBackground;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(SkinLook, EachCornerImageIsLitFromItsOwnCorner) {
    const Image pad = load("XYPad1.bmp");
    ASSERT_GT(pad.width, 48);
    constexpr int kPatch = 24, kInset = 2;
    const std::array<std::pair<int, int>, 4> patches = {
        std::pair{kInset, kInset},                                    // top-left
        {pad.width - kPatch - kInset, kInset},                        // top-right
        {kInset, pad.height - kPatch - kInset},                       // bottom-left
        {pad.width - kPatch - kInset, pad.height - kPatch - kInset}}; // bottom-right
    const std::array<const char*, 4> corners = {"XYPadC1.bmp", "XYPadC2.bmp", "XYPadC3.bmp",
                                                "XYPadC4.bmp"};
    for (std::size_t own = 0; own < corners.size(); ++own) {
        SCOPED_TRACE(corners[own]);
        const Image lit = load(corners[own]);
        ASSERT_EQ(lit.width, pad.width);
        const double ownLight =
            meanLuminance(lit, patches[own].first, patches[own].second, kPatch, kPatch);
        EXPECT_GT(ownLight,
                  2 * meanLuminance(pad, patches[own].first, patches[own].second, kPatch, kPatch));
        for (std::size_t other = 0; other < patches.size(); ++other) {
            if (other != own) {
                EXPECT_GT(ownLight, meanLuminance(lit, patches[other].first, patches[other].second,
                                                  kPatch, kPatch))
                    << "brighter at corner " << other;
            }
        }
    }
}

TEST(SkinLook, MenuEntriesInBlackStandOutFromTheMenuImages) {
    for (const char* file : {"Menu1.bmp", "Menu2.bmp"}) {
        const Image menu = load(file);
        ASSERT_GT(menu.width, 8) << file;
        // Where the centred entry text lies: the middle half of the menu, every row but the rims.
        double darkest = 1.0;
        for (int y = 3; y < menu.height - 3; ++y)
            for (int x = menu.width / 4; x < menu.width * 3 / 4; ++x)
                darkest = std::min(darkest, luminance(menu.at(x, y)));
        const double contrastWithBlack = (darkest + 0.05) / 0.05;
        EXPECT_GE(contrastWithBlack, 7.0) << file;
    }
}

} // namespace

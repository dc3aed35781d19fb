// SPDX-License-Identifier: MIT
// Checks a screenshot of the open editor against the skin it shows: the background picture where
// no control lies, and each laid-out control's bitmap at its layout position.
//
//   kestra-screen-check SHOT.png ORIGIN_X ORIGIN_Y WIDTH HEIGHT SKINS_DIR SKIN_NAME
//                       [PRESS_X PRESS_Y]
//
// ORIGIN is where the editor's top-left pixel lies in the screenshot, WIDTH x HEIGHT the part
// of the editor the host window shows. A fresh instance has every parameter at 0, so a
// horizontal slider's handle sits at its left end and a vertical one's at its bottom.
// With a press point (editor coordinates, the left button held there on the XY pad), the pad
// must show its pressed look: the background with the four corner images blended over it at
// the opacities the pointer's distance to each corner gives. The other controls then follow
// the pad's parameters, so only the pad and the background are checked.
// Prints one line per check and exits 0 when every check passes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_HDR
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include "stb_image.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    bool load(const std::string& path) {
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
        if (!data)
            return false;
        rgb.assign(data, data + std::size_t(width) * std::size_t(height) * 3);
        stbi_image_free(data);
        return true;
    }
    const unsigned char* at(int x, int y) const {
        return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    }
};

struct Rect {
    int left, top, right, bottom;
    bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

bool samePixel(const unsigned char* a, const unsigned char* b) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > 3)
            return false;
    return true;
}

struct Screen {
    Image shot;
    int originX, originY, width, height;

    // The share of the pixels of area (editor coordinates, inside the visible part) that show
    // picture, whose top-left pixel lies at the area's top-left.
    double match(const Image& picture, Rect area, int pictureX = 0, int pictureY = 0) const {
        int same = 0, total = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const int px = x - area.left + pictureX, py = y - area.top + pictureY;
                const int sx = originX + x, sy = originY + y;
                if (x >= width || y >= height || px >= picture.width || py >= picture.height ||
                    sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height)
                    continue;
                ++total;
                same += samePixel(shot.at(sx, sy), picture.at(px, py));
            }
        return total ? double(same) / total : 0.0;
    }
};

// The pad's pressed look for the pointer at (fx, fy) in 0..1: the corner images blended over the
// background with opacity trunc(255 / (k d + 1)), bottom-left and bottom-right (k 3), then
// top-right (k 4), then top-left (k 5), each as dst = (src a + dst (255 - a) + 127) / 255.
Image pressedPad(const Image& pad, const Image corners[4], double fx, double fy) {
    struct Corner {
        int image;
        double x, y, k;
    };
    const Corner order[4] = {{2, 0, 1, 3}, {3, 1, 1, 3}, {1, 1, 0, 4}, {0, 0, 0, 5}};
    Image look = pad;
    for (const Corner& c : order) {
        const Image& image = corners[c.image];
        const int a = int(255.0 / (c.k * std::hypot(fx - c.x, fy - c.y) + 1.0));
        for (int y = 0; y < std::min(look.height, image.height); ++y)
            for (int x = 0; x < std::min(look.width, image.width); ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    unsigned char& dst =
                        look.rgb[(std::size_t(y) * std::size_t(look.width) + std::size_t(x)) * 3 +
                                 std::size_t(ch)];
                    dst = (unsigned char)((image.at(x, y)[ch] * a + dst * (255 - a) + 127) / 255);
                }
    }
    return look;
}

struct Control {
    int slot;
    std::string type;
    int x, y;
};

// The page-0 parameter slots of the layout file, in the layout's record format.
std::vector<Control> readLayout(const std::string& path) {
    std::vector<Control> controls;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return controls;
    int slot, page, x, y, cc, lo, hi, rand;
    char name[256], type[256], description[1024];
    while (std::fscanf(file, "%d %255s %255s %d %d %d %1023[^$]$ %d %d %d %d\n", &slot, name, type,
                       &page, &x, &y, description, &cc, &lo, &hi, &rand) == 11)
        if (slot >= 0 && slot < 10 && page == 0)
            controls.push_back({slot, type, x, y});
    std::fclose(file);
    return controls;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8 && argc != 10) {
        std::fprintf(stderr, "usage: %s SHOT.png X Y WIDTH HEIGHT SKINS_DIR SKIN [PX PY]\n",
                     argv[0]);
        return 2;
    }
    const bool pressed = argc == 10;
    const int pressX = pressed ? std::atoi(argv[8]) : 0;
    const int pressY = pressed ? std::atoi(argv[9]) : 0;
    Screen screen{
        {}, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    if (!screen.shot.load(argv[1])) {
        std::printf("FAIL cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string skins = argv[6];
    const std::string folder = skins + "/" + argv[7] + "/";
    auto bitmap = [&folder](const char* file) {
        Image image;
        if (!image.load(folder + file))
            std::printf("FAIL cannot read %s%s\n", folder.c_str(), file);
        return image;
    };

    bool passed = true;
    auto check = [&passed](const char* what, int slot, double share, double needed) {
        const bool ok = share >= needed;
        passed = passed && ok;
        std::printf("%s %-28s slot %d: %5.1f%% of pixels match (need %.0f%%)\n",
                    ok ? "ok  " : "FAIL", what, slot, 100.0 * share, 100.0 * needed);
    };

    const std::vector<Control> controls = readLayout(skins + "/param.txt");
    if (controls.empty()) {
        std::printf("FAIL no controls laid out in %s/param.txt\n", skins.c_str());
        return 1;
    }
    std::vector<Rect> covered;
    for (const Control& c : controls) {
        if (pressed && c.type == "XYPad") {
            const Image pad = bitmap("XYPad1.bmp");
            const Image corners[4] = {bitmap("XYPadC1.bmp"), bitmap("XYPadC2.bmp"),
                                      bitmap("XYPadC3.bmp"), bitmap("XYPadC4.bmp")};
            const Rect r{c.x, c.y, c.x + pad.width, c.y + pad.height};
            const double fx = std::clamp(double(pressX - c.x) / pad.width, 0.0, 1.0);
            const double fy = std::clamp(double(pressY - c.y) / pad.height, 0.0, 1.0);
            check("XY pad, pressed look", c.slot, screen.match(pressedPad(pad, corners, fx, fy), r),
                  0.98);
            covered.push_back(r);
            continue;
        }
        if (pressed) {
            // Its value follows the pad: only its area is left out of the background check.
            const char* file = c.type == "Knob"      ? "knob.bmp"
                               : c.type == "Menu"    ? "Menu2.bmp"
                               : c.type == "SliderH" ? "Slider1.bmp"
                                                     : "Slider2.bmp";
            const Image picture = bitmap(file);
            covered.push_back({c.x, c.y, c.x + picture.width, c.y + picture.height});
            continue;
        }
        if (c.type == "Knob") {
            const Image knob = bitmap("knob.bmp");
            const Rect r{c.x, c.y, c.x + knob.width, c.y + knob.height};
            check("knob (tick aside)", c.slot, screen.match(knob, r), 0.90);
            covered.push_back(r);
        } else if (c.type == "XYPad") {
            const Image pad = bitmap("XYPad1.bmp");
            const Rect r{c.x, c.y, c.x + pad.width, c.y + pad.height};
            check("XY pad, idle look", c.slot, screen.match(pad, r), 0.98);
            covered.push_back(r);
        } else if (c.type == "Menu") {
            const Image menu = bitmap("Menu2.bmp");
            const Rect r{c.x, c.y, c.x + menu.width, c.y + menu.height};
            check("menu (text aside)", c.slot, screen.match(menu, r), 0.70);
            covered.push_back(r);
        } else if (c.type == "SliderH") {
            const Image slider = bitmap("Slider1.bmp");
            const Image handle = bitmap("Slider1Handle.bmp");
            const int handleTop = c.y + (slider.height - handle.height) / 2;
            check("horizontal slider handle", c.slot,
                  screen.match(handle,
                               {c.x, handleTop, c.x + handle.width, handleTop + handle.height}),
                  0.95);
            check("horizontal slider track", c.slot,
                  screen.match(slider,
                               {c.x + handle.width, c.y, c.x + slider.width, c.y + slider.height},
                               handle.width, 0),
                  0.95);
            covered.push_back({c.x, c.y, c.x + slider.width, c.y + slider.height});
        } else if (c.type == "SliderV") {
            const Image slider = bitmap("Slider2.bmp");
            const Image handle = bitmap("Slider2Handle.bmp");
            check("vertical slider track", c.slot,
                  screen.match(slider,
                               {c.x, c.y, c.x + slider.width, c.y + slider.height - handle.height}),
                  0.95);
            covered.push_back({c.x, c.y, c.x + slider.width, c.y + slider.height});
        }
    }

    // The background everywhere else.
    const Image background = bitmap("ui1.bmp");
    int same = 0, total = 0;
    for (int y = 0; y < std::min(screen.height, background.height); ++y)
        for (int x = 0; x < std::min(screen.width, background.width); ++x) {
            bool underControl = false;
            for (const Rect& r : covered)
                underControl = underControl || r.holds(x, y);
            const int sx = screen.originX + x, sy = screen.originY + y;
            if (underControl || sx < 0 || sy < 0 || sx >= screen.shot.width ||
                sy >= screen.shot.height)
                continue;
            ++total;
            same += samePixel(screen.shot.at(sx, sy), background.at(x, y));
        }
    check("background ui1.bmp", -1, total ? double(same) / total : 0.0, 0.99);
    std::printf("%s\n", passed ? "PASS" : "FAIL");
    return passed ? 0 : 1;
}

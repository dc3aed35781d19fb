// SPDX-License-Identifier: MIT
// kestra-render --check-skin: a skin folder checked as the editor loads it, and the editor
// pictured with that skin.
#include "tests/render/RenderProgramSupport.h"

#include <cairo.h>

namespace {

// An uncompressed 24-bit BMP of one colour.
std::vector<uint8_t> plainBmp(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const auto size = static_cast<uint32_t>(54 + rowBytes * height);
    std::vector<uint8_t> bytes(size, 0);
    auto put = [&](std::size_t at, uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(y * rowBytes + x * 3);
            bytes[at] = blue;
            bytes[at + 1] = green;
            bytes[at + 2] = red;
        }
    return bytes;
}

std::vector<uint32_t> pixelsOf(const fs::path& path, int& width, int& height) {
    std::vector<uint32_t> pixels;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    width = height = 0;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
    }
    cairo_surface_destroy(surface);
    return pixels;
}

class SkinCheck : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(KESTRA_SKIN_SOURCE) / "KestraSkins" / "Default", folder / "Mine",
                 fs::copy_options::recursive);
    }
    ScratchFolder folder;
};

TEST_F(SkinCheck, ASoundSkinPassesAndIsPictured) {
    const ProgramRun shipped = runRender({"--snapshot", "shipped.png"}, folder);
    ASSERT_EQ(shipped.exitCode, 0) << shipped.err;
    const ProgramRun run = runRender({"--check-skin", "Mine", "-v"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("skin Mine: all 18 bitmaps load at their sizes"), std::string::npos)
        << run.err;
    int width = 0;
    int height = 0;
    const auto checked = pixelsOf(folder / "skin-check.png", width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 275);
    int shippedWidth = 0;
    int shippedHeight = 0;
    EXPECT_EQ(checked, pixelsOf(folder / "shipped.png", shippedWidth, shippedHeight));

    // A repainted faceplate shows in the picture: the editor loaded this skin, not its own.
    writeBytes(folder / "Mine" / "ui1.bmp", plainBmp(400, 275, 200, 30, 30));
    const ProgramRun red = runRender({"--check-skin", "Mine", "--snapshot", "red.png"}, folder);
    ASSERT_EQ(red.exitCode, 0) << red.err;
    const auto repainted = pixelsOf(folder / "red.png", width, height);
    ASSERT_EQ(repainted.size(), 400u * 275u);
    EXPECT_EQ(repainted[2 * 400 + 2] & 0xFFFFFF, 0xC81E1Eu);
    EXPECT_NE(repainted, checked);
}

TEST_F(SkinCheck, EachFaultOfTheSkinIsNamed) {
    fs::remove(folder / "Mine" / "knob.bmp");
    auto menu = fileBytes(folder / "Mine" / "Menu1.bmp");
    menu.resize(menu.size() / 2);
    writeBytes(folder / "Mine" / "Menu1.bmp", menu);
    writeBytes(folder / "Mine" / "XYPad1.bmp", plainBmp(200, 196, 0, 0, 0));
    auto compressed = plainBmp(8, 8, 0, 0, 0);
    compressed[30] = 1; // run-length encoded: the editor does not decode it
    writeBytes(folder / "Mine" / "ui2.bmp", compressed);
    const ProgramRun run = runRender({"--check-skin", "Mine"}, folder);
    EXPECT_EQ(run.exitCode, 1);
    for (const char* problem :
         {"skin Mine: knob.bmp is missing", "skin Mine: Menu1.bmp does not load",
          "skin Mine: XYPad1.bmp is 200 x 196 pixels; the layout is drawn for 196 x 196",
          "skin Mine: ui2.bmp does not load", "the skin in Mine has 4 problems"})
        EXPECT_NE(run.err.find(problem), std::string::npos) << problem << "\n" << run.err;
    // The picture shows what the editor makes of the damaged skin.
    EXPECT_TRUE(fs::exists(folder / "skin-check.png"));
}

} // namespace

namespace {

// A check replaces its own picture, as the demo does, so it can run again; its exit code tells a
// faulty skin (1) from a command that names no skin folder (2, and nothing written).
TEST_F(SkinCheck, ACheckRunsAgainAndItsExitCodeSaysWhy) {
    ASSERT_EQ(runRender({"--check-skin", "Mine"}, folder).exitCode, 0);
    writeBytes(folder / "Mine" / "ui1.bmp", plainBmp(400, 275, 200, 30, 30));
    const ProgramRun again = runRender({"--check-skin", "Mine"}, folder);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    int width = 0;
    int height = 0;
    const auto repainted = pixelsOf(folder / "skin-check.png", width, height);
    ASSERT_EQ(repainted.size(), 400u * 275u);
    EXPECT_EQ(repainted[2 * 400 + 2] & 0xFFFFFF, 0xC81E1Eu) << "the old picture was kept";

    const ProgramRun refused = runRender({"--check-skin", "Mine", "-n"}, folder);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("skin-check.png exists"), std::string::npos) << refused.err;

    writeBytes(folder / "plain-file", {'x'});
    const std::vector<std::string> fixtures = folder.names();
    const struct {
        const char* folder;
        int exitCode;
        const char* message;
    } cases[] = {
        {"Missing", 2, "--check-skin: Missing does not exist"},
        {"plain-file", 2, "--check-skin: plain-file is not a folder"},
    };
    for (const auto& c : cases) {
        const ProgramRun run =
            runRender({"--check-skin", c.folder, "--snapshot", "new.png"}, folder);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.folder;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(folder.names(), fixtures) << c.folder;
    }
    fs::remove(folder / "Mine" / "knob.bmp");
    EXPECT_EQ(runRender({"--check-skin", "Mine"}, folder).exitCode, 1);
}

} // namespace

// SPDX-License-Identifier: MIT
// The Win32 backend under Wine: the window class belongs to the module handle, pictures reach
// the window's device context, GDI draws text, and the mouse bits honour swapped buttons.
#include "platform/gui/win32/Win32Window.h"

#include "platform/os/ModulePath.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr CColor kRed{255, 0, 0, 255};

COLORREF colorRef(CColor c) {
    return RGB(c.red, c.green, c.blue);
}

TEST(Win32Buttons, PhysicalButtonsFollowTheSwapSetting) {
    struct Case {
        bool left, middle, right, shift, control, alt, swapped;
        long bits;
    };
    const Case cases[] = {
        {true, false, false, false, false, false, false, kLButton},
        {true, false, false, false, false, false, true, kRButton},
        {false, false, true, false, false, false, true, kLButton},
        {false, true, false, false, false, false, true, kMButton},
        {true, false, true, true, true, true, false,
         kLButton | kRButton | kShift | kControl | kAlt},
        {false, false, false, false, false, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buttonsFromKeys(c.left, c.middle, c.right, c.shift, c.control, c.alt, c.swapped),
                  c.bits);
}

TEST(Win32Blit, SurfaceReachesAMemoryDeviceContext) {
    Surface picture(8, 6, kWhiteCColor);
    picture.fill(CRect(2, 3, 5, 5), kRed, picture.bounds());
    picture.row(0)[7] = packPixel(CColor{10, 20, 30, 255});
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 8, 6);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    blitSurface(dc, picture, picture.bounds());
    EXPECT_EQ(GetPixel(dc, 0, 0), colorRef(kWhiteCColor));
    EXPECT_EQ(GetPixel(dc, 2, 3), colorRef(kRed));
    EXPECT_EQ(GetPixel(dc, 4, 4), colorRef(kRed));
    EXPECT_EQ(GetPixel(dc, 5, 4), colorRef(kWhiteCColor));
    EXPECT_EQ(GetPixel(dc, 7, 0), RGB(10, 20, 30));
    // A partial area copies only its rows and columns.
    Surface black(8, 6, kBlackCColor);
    blitSurface(dc, black, CRect(1, 1, 3, 2));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 1), colorRef(kWhiteCColor));
    EXPECT_EQ(GetPixel(dc, 1, 2), colorRef(kWhiteCColor));
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

TEST(Win32Text, GdiDrawsInsideTheClipOnly) {
    Surface picture(60, 20, kWhiteCColor);
    const CRect clip(0, 0, 30, 20);
    platformTextPainter().drawText(picture, clip, CRect(0, 0, 60, 20), "MMMMMMMM",
                                   FontSpec{"Arial", 12, false}, kBlackCColor, kLeftText);
    int insideDark = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const CColor c = picture.colorAt(x, y);
            EXPECT_EQ(picture.pixel(x, y) >> 24, 0xffu);
            if (x >= 30)
                EXPECT_EQ(c, kWhiteCColor) << x << "," << y;
            else if (c.red < 128)
                ++insideDark;
        }
    EXPECT_GT(insideDark, 10);
}

struct Win32Fixture : ::testing::Test {
    void SetUp() override {
        gModuleHandle = GetModuleHandleA(nullptr);
        parent = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500,
                                 400, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        if (parent)
            DestroyWindow(parent);
        gModuleHandle = nullptr;
    }
    HWND parent = nullptr;
};

TEST_F(Win32Fixture, ChildWindowOfTheModulesClass) {
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    {
        auto window = Win32Window::open(parent, CRect(0, 0, 300, 200));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(
            GetClassInfoExA(static_cast<HINSTANCE>(gModuleHandle), kFrameWindowClass, &info));
        EXPECT_EQ(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window->handle(), GWLP_HINSTANCE)),
                  static_cast<HINSTANCE>(gModuleHandle));
        EXPECT_TRUE(IsChild(parent, window->handle()));
        EXPECT_TRUE(GetWindowLongA(window->handle(), GWL_STYLE) & WS_CHILD);
        RECT client{};
        GetClientRect(window->handle(), &client);
        EXPECT_EQ(client.right, 300);
        EXPECT_EQ(client.bottom, 200);
    }
    // The last frame closed takes the class with it.
    EXPECT_FALSE(GetClassInfoExA(static_cast<HINSTANCE>(gModuleHandle), kFrameWindowClass, &info));
    EXPECT_EQ(Win32Window::open(nullptr, CRect(0, 0, 10, 10)), nullptr);
}

TEST_F(Win32Fixture, FramePictureReachesTheWindow) {
    auto owned = Win32Window::open(parent, CRect(0, 0, 300, 200));
    ASSERT_NE(owned, nullptr);
    Win32Window* window = owned.get();
    CFrame frame(CRect(0, 0, 300, 200), std::move(owned), nullptr);
    CBitmap* background = coordinateBitmap(200, 100);
    frame.setBackground(background);
    background->forget();
    frame.addView(new ColorView(CRect(250, 150, 290, 190), kRed));
    frame.idle();
    HDC dc = GetDC(window->handle());
    EXPECT_EQ(GetPixel(dc, 17, 42), RGB(17, 42, 200));
    EXPECT_EQ(GetPixel(dc, 199, 99), RGB(199, 99, 200));
    EXPECT_EQ(GetPixel(dc, 260, 160), colorRef(kRed));
    EXPECT_EQ(GetPixel(dc, 220, 50), RGB(0, 0, 0));
    ReleaseDC(window->handle(), dc);
}

TEST_F(Win32Fixture, PaintMessagesRestoreThePicture) {
    auto owned = Win32Window::open(parent, CRect(0, 0, 300, 200));
    ASSERT_NE(owned, nullptr);
    Win32Window* window = owned.get();
    CFrame frame(CRect(0, 0, 300, 200), std::move(owned), nullptr);
    frame.addView(new ColorView(CRect(10, 10, 60, 60), kRed));
    frame.idle();
    HDC dc = GetDC(window->handle());
    ASSERT_EQ(GetPixel(dc, 30, 30), colorRef(kRed));
    RECT lost{0, 0, 100, 100};
    FillRect(dc, &lost, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_EQ(GetPixel(dc, 30, 30), RGB(255, 255, 255));
    InvalidateRect(window->handle(), &lost, FALSE);
    frame.idle(); // dispatches WM_PAINT
    EXPECT_EQ(GetPixel(dc, 30, 30), colorRef(kRed));
    ReleaseDC(window->handle(), dc);
}

TEST_F(Win32Fixture, NativePopupMenuAnswersTheEntryChosen) {
    auto window = Win32Window::open(parent, CRect(0, 0, 300, 200));
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(parent);
    const std::vector<std::string> entries{"Off", "Low & high", "High-pass"};
    std::atomic<bool> chose{false};
    // A second thread waits for the menu window, then picks the third entry from the keyboard:
    // the first Down selects entry 0, two more reach entry 2.
    std::thread user([&] {
        for (int attempt = 0; attempt < 500 && !chose; ++attempt) {
            if (HWND menu = FindWindowA("#32768", nullptr); menu && IsWindowVisible(menu)) {
                for (const WORD key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) {
                    INPUT press[2]{};
                    press[0].type = press[1].type = INPUT_KEYBOARD;
                    press[0].ki.wVk = press[1].ki.wVk = key;
                    press[1].ki.dwFlags = KEYEVENTF_KEYUP;
                    SendInput(2, press, sizeof(INPUT));
                    Sleep(20);
                }
                chose = true;
            }
            Sleep(10);
        }
    });
    const int chosen =
        window->popupMenu(PopupRequest{entries, -1, CRect(20, 20, 120, 40), fontSpec(kNormalFont)});
    user.join();
    ASSERT_TRUE(chose);
    EXPECT_EQ(chosen, 2);
}

TEST_F(Win32Fixture, PointerLocationInFrameCoordinates) {
    auto window = Win32Window::open(parent, CRect(0, 0, 300, 200));
    ASSERT_NE(window, nullptr);
    POINT origin{0, 0};
    ClientToScreen(window->handle(), &origin);
    ASSERT_TRUE(SetCursorPos(origin.x + 33, origin.y + 44));
    EXPECT_EQ(window->mouseLocation(), CPoint(33, 44));
    EXPECT_EQ(window->mouseButtons() & (kLButton | kMButton | kRButton), 0);
}

} // namespace

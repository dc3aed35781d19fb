// SPDX-License-Identifier: MIT
// What the screenshot hosts share: open the plug-in as a host does, keep its editor open in a
// window of the platform, and tell the driving script when the picture is ready.
//
//   kestra-screen-host PLUGIN READY_FILE STOP_FILE [PRESS_X PRESS_Y]
//
// The host loads PLUGIN, makes one throwaway instance first (it stores the skin choice, so the
// next instance finds the skins beside the module), then opens the editor of a second instance
// in a top-level window sized from effEditGetRect at the screen's top-left corner. After the
// editor has idled for a while it writes "X Y WIDTH HEIGHT" (the window's client area on the
// screen) to READY_FILE, and keeps idling until STOP_FILE exists or a minute has passed.
// With a press point (editor coordinates), a second thread first moves the system's pointer
// there and holds the left button down, as a user would, until STOP_FILE exists; the picture
// is then the one the editor shows while pressed.
#pragma once

#include "host/PluginHost.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace screenhost {

constexpr int kIdlePeriodMs = 20;
constexpr int kIdlePassesBeforeReady = 40;
constexpr int kMaxIdlePasses = 60000 / kIdlePeriodMs;

inline bool fileExists(const std::string& path) {
    return std::ifstream(path).good();
}

// The platform's side: a window for the editor and its event pump.
class HostWindow {
public:
    virtual ~HostWindow() = default;
    virtual void* nativeHandle() = 0;
    virtual void resize(int width, int height) = 0;
    virtual void pumpEvents() = 0;
    // The client area's top-left on the screen.
    virtual void screenOrigin(int& x, int& y) = 0;
    // Called from the presser thread: move the pointer to (x, y) on the screen and press or
    // release the left button through the system's input.
    virtual void pressAt(int x, int y) = 0;
    virtual void release() = 0;
};

struct PressPoint {
    bool wanted = false;
    int x = 0;
    int y = 0;
};

inline void writeReady(const std::string& readyFile, int x, int y, int width, int height) {
    std::ofstream(readyFile) << x << ' ' << y << ' ' << width << ' ' << height << '\n';
}

inline int run(const std::string& pluginPath, const std::string& readyFile,
               const std::string& stopFile, HostWindow& window, PressPoint press = {}) {
    std::string error;
    auto library = PluginLibrary::load(pluginPath, &error);
    if (!library) {
        std::fprintf(stderr, "cannot load %s: %s\n", pluginPath.c_str(), error.c_str());
        return 1;
    }
    {
        PluginHost first(*library);
        if (!first.open())
            return 1;
        first.close();
    }
    PluginHost host(*library);
    if (!host.open())
        return 1;
    ERect* rect = nullptr;
    if (host.dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect) {
        std::fprintf(stderr, "no editor rectangle\n");
        return 1;
    }
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    window.resize(width, height);
    if (host.dispatch(effEditOpen, 0, 0, window.nativeHandle()) != 1) {
        std::fprintf(stderr, "effEditOpen refused\n");
        return 1;
    }
    std::thread presser;
    for (int pass = 0; pass < kMaxIdlePasses && !fileExists(stopFile); ++pass) {
        window.pumpEvents();
        // While the button is held, the pad keeps this thread inside the call.
        host.dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePeriodMs));
        if (pass != kIdlePassesBeforeReady)
            continue;
        int x = 0, y = 0;
        window.screenOrigin(x, y);
        if (!press.wanted)
            writeReady(readyFile, x, y, width, height);
        else
            presser = std::thread([&, x, y] {
                window.pressAt(x + press.x, y + press.y);
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                writeReady(readyFile, x, y, width, height);
                while (!fileExists(stopFile))
                    std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePeriodMs));
                window.release();
            });
    }
    if (presser.joinable())
        presser.join();
    host.dispatch(effEditClose);
    host.close();
    return 0;
}

} // namespace screenhost

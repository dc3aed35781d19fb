// What the screenshot hosts share: open the plug-in as a host does, keep its editor open in a
// window of the platform, and tell the driving script when the picture is ready.
//
//   kestra-screen-host PLUGIN READY_FILE STOP_FILE
//
// The host loads PLUGIN, makes one throwaway instance first (it stores the skin choice, so the
// next instance finds the skins beside the module), then opens the editor of a second instance
// in a top-level window sized from effEditGetRect at the screen's top-left corner. After the
// editor has idled for a while it writes "X Y WIDTH HEIGHT" (the window's client area on the
// screen) to READY_FILE, and keeps idling until STOP_FILE exists or a minute has passed.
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
};

inline int run(const std::string& pluginPath, const std::string& readyFile,
               const std::string& stopFile, HostWindow& window) {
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
    for (int pass = 0; pass < kMaxIdlePasses && !fileExists(stopFile); ++pass) {
        window.pumpEvents();
        host.dispatch(effEditIdle);
        if (pass == kIdlePassesBeforeReady) {
            int x = 0, y = 0;
            window.screenOrigin(x, y);
            std::ofstream(readyFile) << x << ' ' << y << ' ' << width << ' ' << height << '\n';
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdlePeriodMs));
    }
    host.dispatch(effEditClose);
    host.close();
    return 0;
}

} // namespace screenhost

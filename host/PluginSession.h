// SPDX-License-Identifier: MIT
// One plug-in, loaded and opened the way a host does it, with the renderer's setup steps:
// sample rate and block size, presets and parameter settings, bank saving.
#pragma once

#include "host/EarlySwitchRepeat.h"
#include "host/PluginHost.h"
#include "host/PresetFile.h"
#include "host/RenderJob.h"
#include "host/RenderPort.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PluginSession {
public:
    // Loads the module at path and opens one instance at this rate and block size. Throws
    // RenderError when the file is missing, is not a VST 2 plug-in, or refuses to open.
    PluginSession(const std::string& path, int sampleRate, int32_t blockSize);
    ~PluginSession();

    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    PluginHost& host() { return *pluginHost; }
    // The plug-in as the render loop drives it.
    RenderPort& port() { return *renderPort; }
    AEffect& effect() { return *pluginHost->effect(); }
    bool isKestra() const;

    // In this order: --load-bank, --program, --load-program, --mode, --filter, --resonance,
    // --set. Throws RenderError for a refused preset or an out-of-range index.
    void applySetup(const RenderJob& job);
    // The bank as an opaque-chunk .fxb file (version 2, with the current program).
    std::vector<uint8_t> bankFile();
    // Kestra's repeat mode (0 divisions, 1 fine, 2 pitched) as the plug-in holds it now; none for
    // another plug-in.
    std::optional<int> kestraMode();
    // Kestra's mode, position and Repeat switch as the plug-in holds them now; none for another
    // plug-in.
    std::optional<SwitchRepeatControls> switchRepeatControls();

private:
    void loadBank(const std::string& path);
    void loadProgram(const std::string& path);
    // A parameter-form program ('FxCk') into the current program: its name and values.
    void applyParameters(const ProgramPreset& program);
    void setParameterChecked(int32_t index, float value, const std::string& what);
    void checkPresetOwner(int32_t fxId, const std::string& path);

    std::string pluginPath;
    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<PluginHost> pluginHost;
    std::unique_ptr<RenderPort> renderPort;
};

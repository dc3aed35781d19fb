// SPDX-License-Identifier: MIT
// One VST 3 plug-in for kestra-render, loaded from its bundle and set up the way PluginSession
// sets up a VST 2 one, behind the render loop's RenderPort. The parameters a render job names
// are VST 2 values; a list parameter's entry k is k / 128 there, as in Kestra's VST 2 plug-in.
// Presets, bank saving, the editor's picture and --info are VST 2 only.
#pragma once

#include "host/EarlySwitchRepeat.h"
#include "host/RenderJob.h"
#include "host/RenderPort.h"
#include "host/Vst3Host.h"

#include <memory>
#include <optional>
#include <string>

class Vst3Session final : public RenderPort {
public:
    // Whether path names a VST 3 bundle (a folder ending in ".vst3").
    static bool isBundle(const std::string& path);

    // Loads the bundle at path and starts one instance at this rate and block size. Throws
    // RenderError when it is no VST 3 bundle or refuses to start.
    Vst3Session(const std::string& path, int sampleRate, int32_t blockSize);
    ~Vst3Session() override;

    bool isKestra() const;
    // --program, --mode, --filter, --resonance and --set; the preset and side-file options
    // are refused with a RenderError.
    void applySetup(const RenderJob& job);
    std::optional<int> kestraMode();
    // Kestra's mode, position and Repeat switch as VST 2 values; none for another plug-in.
    std::optional<SwitchRepeatControls> switchRepeatControls();

    int32_t inputCount() const override { return 2; }
    int32_t outputCount() const override { return 2; }
    void resume() override {}
    void suspend() override {}
    void setTime(const VstTimeInfo& time) override { tempo = time.tempo; }
    void setParameter(int32_t index, float value) override;
    void sendMidi(std::span<const VstMidiEvent> events) override;
    void process(float** inputs, float** outputs, int32_t frames) override;

private:
    // The normalised value of a VST 2 value of parameter index; the parameter's info in *info.
    double normalized(int32_t index, float value, vst3host::ParameterInfo* info) const;
    void setChecked(int32_t index, float value, const std::string& what);

    std::string pluginPath;
    std::unique_ptr<vst3host::Vst3Module> module;
    std::unique_ptr<vst3host::Vst3Plugin> plugin;
    vst3host::EventList events;
    vst3host::ParamChanges changes;
    int32_t blockSize;
    double tempo = 120.0;
};

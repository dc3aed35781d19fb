// SPDX-License-Identifier: MIT
#include "host/PluginSession.h"

#include "host/BinaryFile.h"
#include "host/PresetFile.h"
#include "host/RenderError.h"
#include "plugin/Descriptor.h"
#include "plugin/ParameterFacts.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr int32_t kKestraModeParameter = 0;
constexpr int32_t kKestraFilterParameter = 7;
constexpr int32_t kKestraResonanceParameter = 9;

// dlopen searches the library path for a bare file name; a plug-in named on the command line
// is always a file, so name it relative to the current folder.
std::string loadablePath(const std::string& path) {
    return path.find('/') == std::string::npos ? "./" + path : path;
}

template <typename Call> void withPresetErrors(const std::string& path, Call call) {
    try {
        call();
    } catch (const RenderError& error) {
        throw RenderError(path + ": " + error.what());
    }
}

// The render loop's calls as a VST 2 host makes them.
class Vst2RenderPort final : public RenderPort {
public:
    explicit Vst2RenderPort(PluginHost& host) : host(host) {}

    int32_t inputCount() const override { return host.effect()->numInputs; }
    int32_t outputCount() const override { return host.effect()->numOutputs; }
    void resume() override { host.dispatch(effMainsChanged, 0, 1); }
    void suspend() override { host.dispatch(effMainsChanged, 0, 0); }
    void setTime(const VstTimeInfo& time) override { host.timeInfo = time; }
    void setParameter(int32_t index, float value) override { host.setParameter(index, value); }
    void sendMidi(std::span<const VstMidiEvent> events) override { host.sendEvents(events); }
    void process(float** inputs, float** outputs, int32_t frames) override {
        const AEffect* effect = host.effect();
        if ((effect->flags & effFlagsCanReplacing) && effect->processReplacing) {
            host.processReplacing(inputs, outputs, frames);
            return;
        }
        // The old accumulating call adds to what the outputs hold.
        for (int32_t c = 0; c < std::max(effect->numOutputs, 2); ++c)
            std::fill(outputs[c], outputs[c] + frames, 0.0f);
        host.process(inputs, outputs, frames);
    }

private:
    PluginHost& host;
};

} // namespace

PluginSession::PluginSession(const std::string& path, int sampleRate, int32_t blockSize)
    : pluginPath(path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        throw RenderError("cannot open plug-in " + path + ": " + std::strerror(errno));
    std::string error;
    library = PluginLibrary::load(loadablePath(path), &error);
    if (!library)
        throw RenderError(path + " is not a VST 2 plug-in: " + error);
    pluginHost = std::make_unique<PluginHost>(*library);
    pluginHost->sampleRateAnswer = sampleRate;
    pluginHost->blockSizeAnswer = blockSize;
    if (!pluginHost->open())
        throw RenderError(path + " is not a VST 2 plug-in: its entry point gave no effect");
    if (effect().numOutputs < 1)
        throw RenderError(path + " has no audio outputs");
    host().dispatch(effOpen);
    host().dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    host().dispatch(effSetBlockSize, 0, blockSize);
    renderPort = std::make_unique<Vst2RenderPort>(*pluginHost);
}

PluginSession::~PluginSession() {
    if (pluginHost)
        pluginHost->close();
}

bool PluginSession::isKestra() const {
    return pluginHost->effect()->uniqueID == kPluginDescriptor.vst2UniqueId;
}

void PluginSession::setParameterChecked(int32_t index, float value, const std::string& what) {
    if (index < 0 || index >= effect().numParams)
        throw UsageError(what + ": parameter " + std::to_string(index) +
                         " does not exist (the plug-in has " + std::to_string(effect().numParams) +
                         ", numbered from 0)");
    host().setParameter(index, value);
}

void PluginSession::checkPresetOwner(int32_t fxId, const std::string& path) {
    if (fxId != effect().uniqueID)
        throw RenderError(path + " holds presets of the plug-in '" + fourCharText(fxId) +
                          "', not of '" + fourCharText(effect().uniqueID) + "'");
}

void PluginSession::loadBank(const std::string& path) {
    const auto bytes = readBinaryFile(path, "bank file");
    BankPreset bank;
    withPresetErrors(path, [&] { bank = readBankFile(bytes); });
    checkPresetOwner(bank.fxId, path);
    if (bank.isChunk) {
        if (!(effect().flags & effFlagsProgramChunks))
            throw RenderError(path + " holds a chunk, but the plug-in does not take chunks");
        if (!host().setChunk(bank.chunk, false))
            throw RenderError("the plug-in refused the bank in " + path + " (" +
                              std::to_string(bank.chunk.size()) + " bytes)");
    } else {
        const std::size_t count = std::min<std::size_t>(
            bank.programs.size(), static_cast<std::size_t>(effect().numPrograms));
        for (std::size_t i = 0; i < count; ++i) {
            host().dispatch(effSetProgram, 0, static_cast<intptr_t>(i));
            applyParameters(bank.programs[i]);
        }
        if (!bank.currentProgram)
            host().dispatch(effSetProgram, 0, 0);
    }
    if (bank.currentProgram && *bank.currentProgram >= 0 &&
        *bank.currentProgram < effect().numPrograms)
        host().dispatch(effSetProgram, 0, *bank.currentProgram);
}

void PluginSession::loadProgram(const std::string& path) {
    const auto bytes = readBinaryFile(path, "program file");
    ProgramPreset program;
    withPresetErrors(path, [&] { program = readProgramFile(bytes); });
    checkPresetOwner(program.fxId, path);
    if (program.isChunk) {
        if (!(effect().flags & effFlagsProgramChunks))
            throw RenderError(path + " holds a chunk, but the plug-in does not take chunks");
        if (!host().setChunk(program.chunk, true))
            throw RenderError("the plug-in refused the program in " + path + " (" +
                              std::to_string(program.chunk.size()) + " bytes)");
        return;
    }
    applyParameters(program);
}

void PluginSession::applyParameters(const ProgramPreset& program) {
    // Program names are at most 23 characters and the terminator; values outside 0..1 (or
    // not numbers at all) from a damaged file are brought into range before the plug-in sees
    // them.
    std::string name = program.name.substr(0, kVstMaxProgNameLen - 1);
    host().dispatch(effSetProgramName, 0, 0, name.data());
    const std::size_t count = std::min<std::size_t>(program.parameters.size(),
                                                    static_cast<std::size_t>(effect().numParams));
    for (std::size_t p = 0; p < count; ++p) {
        const float value = program.parameters[p];
        host().setParameter(static_cast<int32_t>(p),
                            std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f);
    }
}

void PluginSession::applySetup(const RenderJob& job) {
    if (job.usesKestraControls() && !isKestra())
        throw RenderError(pluginPath + " is not Kestra (its id is '" +
                          fourCharText(effect().uniqueID) +
                          "'); --pad, --mode, --filter and --resonance drive Kestra's controls");
    if (!job.loadBankPath.empty())
        loadBank(job.loadBankPath);
    if (job.program) {
        if (*job.program >= effect().numPrograms)
            throw UsageError("--program " + std::to_string(*job.program) +
                             " does not exist (the plug-in has " +
                             std::to_string(effect().numPrograms) + ", numbered from 0)");
        host().dispatch(effSetProgram, 0, *job.program);
    }
    if (!job.loadProgramPath.empty())
        loadProgram(job.loadProgramPath);
    if (job.modeValue)
        setParameterChecked(kKestraModeParameter, *job.modeValue, "--mode");
    if (job.filterValue)
        setParameterChecked(kKestraFilterParameter, *job.filterValue, "--filter");
    if (job.resonanceValue)
        setParameterChecked(kKestraResonanceParameter, *job.resonanceValue, "--resonance");
    for (const ParameterSetting& setting : job.settings)
        setParameterChecked(setting.index, setting.value, "--set");
}

std::vector<uint8_t> PluginSession::bankFile() {
    if (!(effect().flags & effFlagsProgramChunks))
        throw RenderError("cannot save a bank: the plug-in keeps no chunks");
    BankPreset bank;
    bank.fxId = effect().uniqueID;
    bank.fxVersion = effect().version;
    bank.numPrograms = effect().numPrograms;
    bank.currentProgram = static_cast<int32_t>(host().dispatch(effGetProgram));
    bank.chunk = host().getChunk(false);
    if (bank.chunk.empty())
        throw RenderError("cannot save a bank: the plug-in gave an empty bank chunk");
    return writeBankFile(bank);
}

std::optional<int> PluginSession::kestraMode() {
    if (!isKestra())
        return std::nullopt;
    // The menu parameter holds the entry number divided by the menu scale.
    const float value = host().getParameter(kKestraModeParameter);
    return static_cast<int>(std::lround(value * kMenuEntryScale));
}

// SPDX-License-Identifier: MIT
#include "host/Vst3Session.h"

#include "core/ControlTable.h"
#include "host/RenderError.h"
#include "plugin/Descriptor.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace {

using namespace vst3host;

constexpr int32_t kKestraModeParameter = kSlotRepeatMode;
constexpr int32_t kKestraFilterParameter = kSlotFilterType;
constexpr int32_t kKestraResonanceParameter = kSlotResonance;
constexpr Uid kKestraClassId =
    Uid::fromWords(kPluginDescriptor.vst3ClassIdWords[0], kPluginDescriptor.vst3ClassIdWords[1],
                   kPluginDescriptor.vst3ClassIdWords[2], kPluginDescriptor.vst3ClassIdWords[3]);

} // namespace

bool Vst3Session::isBundle(const std::string& path) {
    std::string name = path;
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    struct stat status {};
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0 &&
           stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

Vst3Session::Vst3Session(const std::string& path, int sampleRate, int32_t blockSize)
    : pluginPath(path), blockSize(blockSize) {
    std::string error;
    module = Vst3Module::load(path, &error);
    if (!module)
        throw RenderError(path + " is not a VST 3 bundle: " + error);
    plugin = Vst3Plugin::create(*module, &error);
    if (!plugin)
        throw RenderError(path + ": " + error);
    if (!plugin->start(sampleRate, blockSize))
        throw RenderError(path + " refuses stereo processing at " + std::to_string(sampleRate) +
                          " Hz in blocks of " + std::to_string(blockSize));
}

Vst3Session::~Vst3Session() = default;

bool Vst3Session::isKestra() const {
    PClassInfo info{};
    return module->factory()->getClassInfo(0, &info) == kResultOk &&
           kKestraClassId.matches(info.cid) && std::strcmp(info.name, kPluginDescriptor.name) == 0;
}

double Vst3Session::normalized(int32_t index, float value, ParameterInfo* info) const {
    *info = {};
    plugin->controller()->getParameterInfo(index, *info);
    if ((info->flags & ParameterInfo::kIsList) && info->stepCount > 0)
        return std::lround(value * kMenuScale) / static_cast<double>(info->stepCount);
    return value;
}

void Vst3Session::setChecked(int32_t index, float value, const std::string& what) {
    if (index < 0 || index >= plugin->controller()->getParameterCount())
        throw UsageError(what + ": parameter " + std::to_string(index) + " does not exist");
    ParameterInfo info{};
    const double target = normalized(index, value, &info);
    plugin->controller()->setParamNormalized(info.id, target);
    changes.add(info.id, 0, target);
}

void Vst3Session::applySetup(const RenderJob& job) {
    if (job.usesKestraControls() && !isKestra())
        throw RenderError(pluginPath +
                          " is not Kestra; --pad, --mode, --filter and --resonance drive "
                          "Kestra's controls");
    for (const std::string* option :
         {&job.loadBankPath, &job.loadProgramPath, &job.saveBankPath, &job.snapshotPath})
        if (!option->empty())
            throw RenderError("banks, programs from files and the editor's picture are for VST 2 "
                              "plug-ins; " +
                              pluginPath + " is a VST 3 bundle");
    if (job.showInfo)
        throw RenderError("--info describes VST 2 plug-ins; " + pluginPath + " is a VST 3 bundle");
    if (job.program) {
        IUnitInfo* units = plugin->query<IUnitInfo>();
        ProgramListInfo list{};
        const bool known = units && units->getProgramListInfo(0, list) == kResultOk &&
                           *job.program < list.programCount;
        if (units)
            units->release();
        if (!known)
            throw UsageError("--program " + std::to_string(*job.program) + " does not exist");
        const int32_t count = plugin->controller()->getParameterCount();
        for (int32_t i = 0; i < count; ++i) {
            ParameterInfo info{};
            plugin->controller()->getParameterInfo(i, info);
            if ((info.flags & ParameterInfo::kIsProgramChange) && info.stepCount > 0)
                plugin->controller()->setParamNormalized(
                    info.id, static_cast<double>(*job.program) / info.stepCount);
        }
    }
    if (job.modeValue)
        setChecked(kKestraModeParameter, *job.modeValue, "--mode");
    if (job.filterValue)
        setChecked(kKestraFilterParameter, *job.filterValue, "--filter");
    if (job.resonanceValue)
        setChecked(kKestraResonanceParameter, *job.resonanceValue, "--resonance");
    for (const ParameterSetting& setting : job.settings)
        setChecked(setting.index, setting.value, "--set");
}

std::optional<int> Vst3Session::kestraMode() {
    if (!isKestra())
        return std::nullopt;
    ParameterInfo info{};
    plugin->controller()->getParameterInfo(kKestraModeParameter, info);
    const double value = plugin->controller()->getParamNormalized(kKestraModeParameter);
    return static_cast<int>(std::lround(value * std::max(info.stepCount, 1)));
}

// Position and Repeat are normalised as their VST 2 values; the mode is a list.
std::optional<SwitchRepeatControls> Vst3Session::switchRepeatControls() {
    const std::optional<int> mode = kestraMode();
    if (!mode)
        return std::nullopt;
    auto* controller = plugin->controller();
    return SwitchRepeatControls{
        static_cast<float>(*mode) / kMenuScale,
        static_cast<float>(controller->getParamNormalized(kPadPositionParameter)),
        static_cast<float>(controller->getParamNormalized(kPadRepeatParameter))};
}

void Vst3Session::setParameter(int32_t index, float value) {
    if (index < 0 || index >= plugin->controller()->getParameterCount())
        return;
    ParameterInfo info{};
    changes.add(static_cast<ParamID>(index), 0, normalized(index, value, &info));
}

void Vst3Session::sendMidi(std::span<const VstMidiEvent> midi) {
    for (const VstMidiEvent& message : midi) {
        const auto status = static_cast<uint8_t>(message.midiData[0]);
        const auto data1 = static_cast<int16_t>(message.midiData[1] & 0x7F);
        const auto data2 = static_cast<uint8_t>(message.midiData[2] & 0x7F);
        const auto channel = static_cast<int16_t>(status & 0x0F);
        Event event{};
        if ((status & 0xF0) == 0x90 && data2 > 0) {
            event = EventList::noteOn(message.deltaFrames, data1, data2 / 127.0f, channel);
        } else if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) {
            event = EventList::noteOff(message.deltaFrames, data1, channel);
        } else if ((status & 0xF0) == 0xB0) {
            // Controllers reach a VST 3 plug-in as the parameters it maps them to.
            IMidiMapping* mapping = plugin->query<IMidiMapping>();
            ParamID id = 0;
            if (mapping &&
                mapping->getMidiControllerAssignment(0, channel, data1, id) == kResultTrue)
                changes.add(id, message.deltaFrames, data2 / 127.0);
            if (mapping)
                mapping->release();
            continue;
        } else {
            continue;
        }
        events.addEvent(event);
    }
}

void Vst3Session::process(float** inputs, float** outputs, int32_t frames) {
    const auto n = static_cast<std::size_t>(frames);
    plugin->process({{inputs[0], n},
                     {inputs[1], n},
                     {outputs[0], n},
                     {outputs[1], n},
                     &events,
                     &changes,
                     tempo});
    events.clear();
    changes.clear();
}

// SPDX-License-Identifier: MIT
#include "host/PluginInfo.h"

#include "host/PresetFile.h"

#include <sstream>

namespace {

// The capability texts hosts commonly ask about.
constexpr const char* kCanDoTexts[] = {
    "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
    "sendVstEvents",    "sendVstMidiEvent",    "offline",
    "bypass",           "midiProgramNames"};

const char* canDoAnswer(intptr_t answer) {
    return answer > 0 ? "yes" : answer < 0 ? "no" : "don't know";
}

std::string flagNames(int32_t flags) {
    const struct {
        int32_t bit;
        const char* name;
    } names[] = {{effFlagsHasEditor, "editor"},
                 {effFlagsHasClip, "clip"},
                 {effFlagsHasVu, "vu"},
                 {effFlagsCanMono, "mono"},
                 {effFlagsCanReplacing, "replacing"},
                 {effFlagsProgramChunks, "chunks"},
                 {effFlagsIsSynth, "synth"},
                 {effFlagsNoSoundInStop, "no-sound-in-stop"},
                 {effFlagsCanDoubleReplacing, "double-replacing"}};
    std::string text;
    for (const auto& flag : names)
        if (flags & flag.bit)
            text += (text.empty() ? "" : " ") + std::string(flag.name);
    return text.empty() ? "none" : text;
}

std::string pinText(PluginHost& host, int32_t opcode, int32_t index) {
    VstPinProperties pin{};
    if (host.dispatch(opcode, index, 0, &pin) == 0)
        return "(no description)";
    pin.label[sizeof pin.label - 1] = '\0';
    std::string text = "\"" + std::string(pin.label) + "\"";
    if (pin.flags & kVstPinIsActive)
        text += " active";
    if (pin.flags & kVstPinIsStereo)
        text += " stereo";
    return text;
}

} // namespace

std::string describePlugin(PluginHost& host) {
    AEffect& effect = *host.effect();
    std::ostringstream out;
    out << "Name:        " << host.text(effGetEffectName) << '\n'
        << "Product:     " << host.text(effGetProductString) << '\n'
        << "Vendor:      " << host.text(effGetVendorString) << '\n'
        << "Version:     " << host.dispatch(effGetVendorVersion) << " (plug-in version "
        << effect.version << ", VST " << host.dispatch(effGetVstVersion) << ")\n"
        << "Unique id:   '" << fourCharText(effect.uniqueID) << "' (" << effect.uniqueID << ")\n"
        << "Category:    " << host.dispatch(effGetPlugCategory) << '\n'
        << "Flags:       " << flagNames(effect.flags) << '\n'
        << "Latency:     " << effect.initialDelay << " samples\n"
        << "Inputs:      " << effect.numInputs << '\n';
    for (int32_t i = 0; i < effect.numInputs; ++i)
        out << "  input " << i << ":   " << pinText(host, effGetInputProperties, i) << '\n';
    out << "Outputs:     " << effect.numOutputs << '\n';
    for (int32_t i = 0; i < effect.numOutputs; ++i)
        out << "  output " << i << ":  " << pinText(host, effGetOutputProperties, i) << '\n';

    out << "Parameters:  " << effect.numParams << '\n';
    for (int32_t i = 0; i < effect.numParams; ++i) {
        out << "  " << i << ": " << host.text(effGetParamName, i) << " = " << host.getParameter(i)
            << " (display \"" << host.text(effGetParamDisplay, i) << "\", label \""
            << host.text(effGetParamLabel, i) << "\")"
            << (host.dispatch(effCanBeAutomated, i) ? "" : " not automatable") << '\n';
    }
    out << "Programs:    " << effect.numPrograms << " (current " << host.dispatch(effGetProgram)
        << ")\n";
    for (int32_t i = 0; i < effect.numPrograms; ++i) {
        std::string name(256, '\0');
        if (host.dispatch(effGetProgramNameIndexed, i, -1, name.data()) == 0)
            continue;
        out << "  " << i << ": " << name.c_str() << '\n';
    }
    out << "Can do:\n";
    for (const char* text : kCanDoTexts) {
        std::string question = text;
        out << "  " << text << ": " << canDoAnswer(host.dispatch(effCanDo, 0, 0, question.data()))
            << '\n';
    }
    return out.str();
}

// kestra-info: loads a VST 2 plug-in binary through its entry point, as a host does, and prints
// what a host learns about it while scanning: identity, configuration, output pins and canDo.
#include "host/PluginHost.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string fourCharText(int32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

std::string flagNames(int32_t flags) {
    const struct {
        int32_t bit;
        const char* name;
    } known[] = {
        {effFlagsHasEditor, "editor"},
        {effFlagsHasClip, "clip"},
        {effFlagsHasVu, "vu"},
        {effFlagsCanMono, "mono"},
        {effFlagsCanReplacing, "replacing"},
        {effFlagsProgramChunks, "program-chunks"},
        {effFlagsIsSynth, "synth"},
        {effFlagsNoSoundInStop, "no-sound-in-stop"},
        {effFlagsCanDoubleReplacing, "double-replacing"},
    };
    std::string names;
    for (const auto& flag : known) {
        if (flags & flag.bit)
            names += names.empty() ? flag.name : std::string(" ") + flag.name;
    }
    return names.empty() ? "none" : names;
}

void field(const char* label, const std::string& value) {
    std::printf("%-26s %s\n", label, value.c_str());
}

std::string number(intptr_t value) {
    return std::to_string(static_cast<long long>(value));
}

void printIdentity(PluginHost& host, const AEffect& effect) {
    char uniqueId[32];
    std::snprintf(uniqueId, sizeof uniqueId, "'%s' (0x%08x)", fourCharText(effect.uniqueID).c_str(),
                  static_cast<unsigned>(effect.uniqueID));
    field("name", host.text(effGetEffectName));
    field("product", host.text(effGetProductString));
    field("vendor", host.text(effGetVendorString));
    field("vendor version", number(host.dispatch(effGetVendorVersion)));
    field("VST version", number(host.dispatch(effGetVstVersion)));
    field("unique id", uniqueId);
    field("category", number(host.dispatch(effGetPlugCategory)));
}

void printConfiguration(PluginHost& host, const AEffect& effect) {
    field("programs", number(effect.numPrograms));
    field("parameters", number(effect.numParams));
    field("inputs", number(effect.numInputs));
    field("outputs", number(effect.numOutputs));
    field("flags", flagNames(effect.flags));
    for (int32_t pin = 0; pin < effect.numOutputs; ++pin) {
        VstPinProperties properties{};
        if (host.dispatch(effGetOutputProperties, pin, 0, &properties)) {
            const std::string label(properties.label,
                                    strnlen(properties.label, sizeof properties.label));
            field(("output pin " + number(pin)).c_str(),
                  '"' + label + "\" flags " + number(properties.flags));
        }
    }
    for (const char* text : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents",
                             "receiveVstTimeInfo", "bypass"}) {
        std::string query = text;
        field(("canDo " + query).c_str(), number(host.dispatch(effCanDo, 0, 0, query.data())));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestra-info PLUGIN\n"
                             "Prints what a VST 2 host learns about the plug-in binary PLUGIN.\n");
        return 2;
    }
    std::string error;
    std::unique_ptr<PluginLibrary> library = PluginLibrary::load(argv[1], &error);
    if (!library) {
        std::fprintf(stderr, "kestra-info: %s\n", error.c_str());
        return 1;
    }
    PluginHost host(*library);
    AEffect* effect = host.open();
    if (!effect) {
        std::fprintf(stderr, "kestra-info: %s refused to create an instance\n", argv[1]);
        return 1;
    }
    field("module", std::string(argv[1]) + " (entry " + library->entryName() + ")");
    host.dispatch(effOpen);
    printIdentity(host, *effect);
    printConfiguration(host, *effect);
    return 0;
}

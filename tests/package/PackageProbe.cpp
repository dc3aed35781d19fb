// SPDX-License-Identifier: MIT
// Loads an unpacked plug-in module as a host does and prints what shows that it works from
// where it lies:
//   entry NAME          the exported entry point the host found
//   name TEXT           the effect's name
//   param INDEX NAME    each parameter's name, which an instance reads from the layout in the
//                       KestraSkins folder beside the module
//   dry yes|no          whether the output equals the input while no note is held
//   repeat yes|no       whether a held note changes the output
// The settings store starts empty, as on a machine the plug-in was never run on.
// usage: kestra_package_probe MODULE WORK_DIR
#include "host/PluginHost.h"
#include "tests/shell/FreshSettingsStore.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBlock = 512;

// A signal that does not repeat over the capture length.
float inputAt(int64_t t) {
    return static_cast<float>((t * 7919) % 10007) / 10007.0f - 0.5f;
}

// Plays blocks of the signal; answers whether every output sample equalled its input.
bool playDry(PluginHost& host, int64_t& time, int blocks) {
    bool dry = true;
    std::vector<float> in(kBlock), outL(kBlock), outR(kBlock);
    for (int b = 0; b < blocks; ++b) {
        for (int32_t i = 0; i < kBlock; ++i)
            in[i] = inputAt(time + i);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        host.processReplacing(inputs, outputs, kBlock);
        for (int32_t i = 0; i < kBlock; ++i)
            dry = dry && outL[i] == in[i] && outR[i] == in[i];
        time += kBlock;
    }
    return dry;
}

const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestra_package_probe MODULE WORK_DIR\n");
        return 2;
    }
    FreshSettingsStore store(argv[2]);
    std::string error;
    const auto library = PluginLibrary::load(argv[1], &error);
    if (!library) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("entry %s\n", library->entryName().c_str());
    {
        // The first instance on a machine records the skin choice; from then on instances read
        // their layout beside the module.
        PluginHost first(*library);
        if (!first.open()) {
            std::fprintf(stderr, "the plug-in refused to create an instance\n");
            return 1;
        }
        first.close();
    }
    PluginHost host(*library);
    AEffect* effect = host.open();
    if (!effect) {
        std::fprintf(stderr, "the plug-in refused to create a second instance\n");
        return 1;
    }
    std::printf("name %s\n", host.text(effGetEffectName).c_str());
    for (int32_t i = 0; i < effect->numParams; ++i)
        std::printf("param %d %s\n", i, host.text(effGetParamName, i).c_str());

    host.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(effSetBlockSize, 0, kBlock);
    host.dispatch(effMainsChanged, 0, 1);
    int64_t time = 0;
    std::printf("dry %s\n", yesNo(playDry(host, time, 44)));
    const VstMidiEvent note = PluginHost::midiEvent(0, 0x90, 50, 100);
    host.sendEvents({&note, 1});
    std::printf("repeat %s\n", yesNo(!playDry(host, time, 44)));
    host.close();
    return 0;
}

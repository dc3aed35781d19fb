// SPDX-License-Identifier: MIT
// Kestra's LV2 ports, as the plug-in's data lists them and the DSP and UI modules address them:
// the stereo audio pair in and out, one atom sequence of events (MIDI and the host's transport),
// then one control input per parameter, in parameter order. A port symbol is a permanent
// identity: hosts store control values and automation under it, so the symbols never change,
// whatever names a skin's layout gives the parameters.
#pragma once

#include "core/ControlTable.h"

#include <cstdint>

namespace lv2ports {

enum Port : uint32_t {
    kInLeft = 0,
    kInRight = 1,
    kOutLeft = 2,
    kOutRight = 3,
    kEvents = 4,
    kFirstControl = 5,
    kPortCount = kFirstControl + kNumParams,
};

constexpr const char* kAudioSymbols[] = {"in_l", "in_r", "out_l", "out_r"};
constexpr const char* kAudioNames[] = {"Input L", "Input R", "Output L", "Output R"};
constexpr char kEventsSymbol[] = "events";

// One per parameter, in parameter order.
constexpr const char* kControlSymbols[kNumParams] = {"mode",   "pad",      "spare1",  "position",
                                                     "cutoff", "repeat",   "reverse", "filter",
                                                     "spare2", "resonance"};

constexpr bool isControl(uint32_t port) {
    return port >= kFirstControl && port < kPortCount;
}
constexpr int32_t parameterOf(uint32_t port) {
    return static_cast<int32_t>(port - kFirstControl);
}
constexpr uint32_t portOf(int32_t parameter) {
    return kFirstControl + static_cast<uint32_t>(parameter);
}

// The state property that holds the plug-in layer's state, under the plug-in's URI.
constexpr char kStateKeySuffix[] = "#state";

} // namespace lv2ports

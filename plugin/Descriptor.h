// SPDX-License-Identifier: MIT
// Who Kestra is, for every plug-in format, the release packages, kestra-render and the LV2 data
// generator: the one copy of its identity. Ids never change: hosts store them in projects.
#pragma once

#include "KestraVersion.h"

#include <cstdint>

struct PluginDescriptor {
    const char* name;
    const char* vendor;
    const char* versionText;
    const char* description;
    const char* url;
    // VST 2: the unique id ('KSTA') and the vendor version (major * 1000 + minor * 100 + patch).
    int32_t vst2UniqueId;
    int32_t vst2VendorVersion;
    // CLAP: the plug-in id and its features (null-terminated).
    const char* clapId;
    const char* const* clapFeatures;
    // VST 3: the class id as four 32-bit words, in the order the id is written.
    uint32_t vst3ClassIdWords[4];
    const char* vst3SubCategories;
    // LV2: the plug-in's URI and its editor's.
    const char* lv2Uri;
    const char* lv2UiUri;
};

constexpr int32_t fourCharCode(const char (&text)[5]) {
    return static_cast<int32_t>((uint32_t(uint8_t(text[0])) << 24) |
                                (uint32_t(uint8_t(text[1])) << 16) |
                                (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3])));
}

static_assert(kVersionMinor < 10 && kVersionPatch < 100, "the version must fit its digits");

inline constexpr const char* kClapFeatures[] = {"audio-effect", "stereo", nullptr};

inline constexpr PluginDescriptor kPluginDescriptor{
    "Kestra",
    "QNFS",
    kVersionText,
    "Stereo repeat effect: replays a tempo-synchronised or pitched slice of its input",
    "",
    fourCharCode("KSTA"),
    kVersionMajor * 1000 + kVersionMinor * 100 + kVersionPatch,
    "com.qnfs.kestra",
    kClapFeatures,
    {0x6B657374, 0x7261A513, 0x9C4E2D71, 0x0F3A8B56},
    "Fx",
    "https://qnfs.com/plugins/kestra",
    "https://qnfs.com/plugins/kestra#ui",
};

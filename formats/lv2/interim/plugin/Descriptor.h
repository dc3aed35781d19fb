// SPDX-License-Identifier: MIT
// Interim stand-in (formats/lv2/interim/README.md).
#pragma once

#include "KestraVersion.h"

struct PluginDescriptor {
    const char* name;
    const char* vendor;
    const char* versionText;
    const char* description;
    const char* lv2Uri;
    const char* lv2UiUri;
};

inline constexpr PluginDescriptor kPluginDescriptor{
    "Kestra",
    "QNFS",
    kVersionText,
    "Stereo repeat effect: replays a tempo-synchronised or pitched slice of its input",
    "https://qnfs.com/plugins/kestra",
    "https://qnfs.com/plugins/kestra#ui"};

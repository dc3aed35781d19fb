// SPDX-License-Identifier: MIT
// Interim stand-in (formats/lv2/interim/README.md): the 1.0 CLAP layout.
#pragma once

#include "core/RepeatInstance.h"

#include <span>
#include <vector>

class StateCodec {
public:
    static std::vector<std::byte> save(const RepeatInstance& instance);
    static bool load(RepeatInstance& instance, std::span<const std::byte> state);
};

// SPDX-License-Identifier: MIT
// The CLAP state extension's streams carrying the plug-in layer's state (plugin/StateCodec.h).
// Host streams may move fewer bytes per call than asked; both directions loop until done.
#pragma once

#include "platform/clap/ClapAbi.h"

class RepeatInstance;

namespace clapstate {

bool save(const RepeatInstance& instance, const clap::OutputStream& stream);
// Reads the whole stream (refusing one longer than any state) before the instance sees it.
bool load(RepeatInstance& instance, const clap::InputStream& stream);

} // namespace clapstate

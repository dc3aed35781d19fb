// SPDX-License-Identifier: MIT
// Hostile pointer scripts (the headless backend reads them from a file named in the
// environment): parsing keeps only well-formed steps within their limits.
#include "platform/gui/headless/HeadlessWindow.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto script =
        parsePointerScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (script.size() > kMaxScriptSteps)
        std::abort();
    for (const PointerStep& step : script)
        if (step.buttons < 0 || step.buttons > 63 || step.choice < -1)
            std::abort();
    return 0;
}

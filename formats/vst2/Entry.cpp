// SPDX-License-Identifier: MIT
// The module's exported entry point. 32-bit Windows hosts call "main"; Linux and 64-bit
// Windows hosts look for "VSTPluginMain" first, then "main". Only these names leave the module
// (Kestra.def or Kestra-win64.def on Windows, exports.map on Linux).
#include "formats/vst2/RepeatEffect.h"

#include <new>

#define KESTRA_EXPORT extern "C" __attribute__((visibility("default")))

KESTRA_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster) {
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    try {
        RepeatEffect* effect = new (std::nothrow) RepeatEffect(audioMaster);
        if (!effect)
            return nullptr;
        // Every parameter, program and chunk operation works on the program bank, so an
        // instance whose bank could not be allocated is refused rather than half served.
        if (!effect->isUsable()) {
            delete effect;
            return nullptr;
        }
        return effect->getAeffect();
    } catch (...) {
        return nullptr;
    }
}

#ifndef _WIN32
// A C++ function may not be called main, so the second Linux name is an assembler alias.
KESTRA_EXPORT AEffect* pluginMainAlias(audioMasterCallback audioMaster) __asm__("main");
AEffect* pluginMainAlias(audioMasterCallback audioMaster) {
    return VSTPluginMain(audioMaster);
}
#endif

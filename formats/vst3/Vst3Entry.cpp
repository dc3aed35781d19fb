// SPDX-License-Identifier: MIT
// The module's exported entry points: the factory, and the load and unload calls each platform's
// hosts make (ModuleEntry/ModuleExit on Linux, InitDll/ExitDll on Windows). Only these names
// leave the module (exports.map on Linux, Kestra.def on Windows).
#include "formats/vst3/Vst3Factory.h"

#include <atomic>

#define KESTRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Hosts may pair the load and unload calls more than once; only balanced calls succeed.
std::atomic<int> moduleUsers{0};

bool enterModule() {
    moduleUsers.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool leaveModule() {
    int users = moduleUsers.load(std::memory_order_relaxed);
    while (users > 0) {
        if (moduleUsers.compare_exchange_weak(users, users - 1, std::memory_order_relaxed))
            return true;
    }
    return false;
}

} // namespace

KESTRA_EXPORT vst3::IPluginFactory* VST3_CALL GetPluginFactory() {
    return &kestra_vst3::Vst3Factory::instance();
}

#if defined(_WIN32)
KESTRA_EXPORT bool InitDll() {
    return enterModule();
}

KESTRA_EXPORT bool ExitDll() {
    return leaveModule();
}
#else
KESTRA_EXPORT bool ModuleEntry(void*) {
    return enterModule();
}

KESTRA_EXPORT bool ModuleExit() {
    return leaveModule();
}
#endif

// SPDX-License-Identifier: MIT
// The module's load hook: records gModuleHandle and gModulePath once, as the module is loaded.
// It is compiled into the plug-in module itself (not a static library), so the linker cannot
// drop it.
#include "platform/os/ModulePath.h"

#ifdef _WIN32
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // At the load only: a thread attach or detach runs on the host's new or ending thread, while
    // instances on other threads may be reading the values.
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    char fileName[kMaxPath] = {};
    const DWORD length = GetModuleFileNameA(instance, fileName, kMaxPath);
    recordModule(instance, length > 0 && length < kMaxPath ? fileName : nullptr);
    return TRUE;
}

#else
#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// The handle is the module's load address; the name is made absolute so that a host that
// loaded the module by a relative path still finds the skins beside it.
void locateModule() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&locateModule), &info) || !info.dli_fname)
        return;
    char absolute[PATH_MAX];
    recordModule(info.dli_fbase, realpath(info.dli_fname, absolute) ? absolute : info.dli_fname);
}

// Runs when the host loads the module, before any entry point is called.
[[maybe_unused]] const bool moduleLocated = (locateModule(), true);

} // namespace
#endif

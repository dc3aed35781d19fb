// SPDX-License-Identifier: MIT
// The loaded module's handle and full file name, written by the module's load hook (DllMain on
// Windows, a load-time constructor using dladdr on Linux) before any entry point is called, and
// only read after it: instances read them on whichever threads the host creates them.
#pragma once

#include <cstddef>

constexpr std::size_t kMaxPath = 260; // 259 characters and the terminator

extern void* gModuleHandle;
extern char gModulePath[kMaxPath];

// The platform's path separator, the one the module path and skin paths are built with.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Stores the module handle and file name; a name that does not fit leaves the path empty.
void recordModule(void* handle, const char* fileName);

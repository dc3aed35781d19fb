// SPDX-License-Identifier: MIT
// Opening a plug-in binary and finding its entry points, as every host harness does: dlopen on
// Linux, LoadLibrary on Windows. A handle is the platform's module handle as an opaque pointer.
#pragma once

#include <string>

// Loads the module at `path`; null on failure, with the reason in *error when error is given.
void* openModule(const std::string& path, std::string* error);
// The exported symbol `name` of a loaded module, or null.
void* findSymbol(void* module, const char* name);
void closeModule(void* module);

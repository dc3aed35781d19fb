// SPDX-License-Identifier: MIT
#include "platform/os/ModulePath.h"

#include <cstring>

void* gModuleHandle = nullptr;
char gModulePath[kMaxPath] = {};

void recordModule(void* handle, const char* fileName) {
    gModuleHandle = handle;
    const std::size_t length = fileName ? std::strlen(fileName) : 0;
    if (length >= kMaxPath) {
        gModulePath[0] = 0;
        return;
    }
    std::memcpy(gModulePath, fileName, length + 1);
}

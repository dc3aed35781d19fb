// SPDX-License-Identifier: MIT
// Diagnostic hook on failure paths: takes a message and a number, does nothing, and returns
// the message. A debugger breakpoint here sees every refused call.
#pragma once

inline const char* TraceHook(const char* text, long) {
    return text;
}

// SPDX-License-Identifier: MIT
// The stored skin index parser on arbitrary bytes, checked against the C library's strtoll
// (base 0, held to the 32-bit range) on the same text up to its first NUL.
#include "core/SkinCatalogue.h"

#include <climits>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const int32_t parsed = parseSkinIndex(text, size);

    const std::string terminated(text, size); // c_str() ends at the first NUL for strtoll
    const long long reference = std::strtoll(terminated.c_str(), nullptr, 0);
    const long long held = reference > INT32_MAX   ? INT32_MAX
                           : reference < INT32_MIN ? INT32_MIN
                                                   : reference;
    // The parser reads past a NUL, strtoll does not: compare only texts without one.
    if (terminated.find('\0') == std::string::npos && parsed != held)
        __builtin_trap();
    return 0;
}

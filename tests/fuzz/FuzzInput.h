// SPDX-License-Identifier: MIT
// Fuzz support: the input as a read-only stream, the way the readers meet a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline std::FILE* openInput(const uint8_t* data, std::size_t size) {
    // fmemopen refuses an empty buffer; an empty file is the same stream as /dev/null.
    if (size == 0)
        return std::fopen("/dev/null", "r");
    return fmemopen(const_cast<uint8_t*>(data), size, "r");
}

// Stops the run when a stored text has no terminator inside its field.
template <std::size_t N> void requireTerminated(const char (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length] != 0)
        ++length;
    if (length == N)
        __builtin_trap();
}

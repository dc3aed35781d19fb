// SPDX-License-Identifier: MIT
// Texts between the instance (8-bit, ASCII in practice) and the VST 3 interface (UTF-16).
#pragma once

#include "platform/vst3/Vst3Base.h"

#include <cstddef>

namespace kestra_vst3 {

// Copies text into a UTF-16 buffer of size units, cut to fit and always terminated; each byte
// becomes the code unit of the same value (Latin-1).
inline void toUtf16(vst3::char16* target, std::size_t size, const char* text) {
    if (size == 0)
        return;
    std::size_t i = 0;
    for (; text && text[i] && i + 1 < size; ++i)
        target[i] = static_cast<vst3::char16>(static_cast<unsigned char>(text[i]));
    target[i] = 0;
}

// Copies a terminated UTF-16 text into an 8-bit buffer of size bytes, cut to fit; code units
// beyond Latin-1 become '?'.
inline void fromUtf16(char* target, std::size_t size, const vst3::char16* text) {
    if (size == 0)
        return;
    std::size_t i = 0;
    for (; text && text[i] && i + 1 < size; ++i)
        target[i] = text[i] < 0x100 ? static_cast<char>(text[i]) : '?';
    target[i] = 0;
}

} // namespace kestra_vst3

// SPDX-License-Identifier: MIT
// Interface and class identifiers as they are published: four 32-bit words in hexadecimal
// ("E831FF31 F2D54301 928EBBEE 25697802"), and the 16 bytes each platform's hosts expect for
// them, worked out here independently of the declarations under test: on Windows through the
// system's own GUID record, elsewhere as the words' big-endian bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <guiddef.h>
#endif

namespace published {

inline std::array<uint32_t, 4> words(const std::string& text) {
    std::array<uint32_t, 4> result{};
    std::istringstream in(text);
    for (uint32_t& word : result)
        in >> std::hex >> word;
    return result;
}

inline std::array<char, 16> bytes(const std::string& text) {
    const std::array<uint32_t, 4> w = words(text);
    std::array<char, 16> result{};
#ifdef _WIN32
    GUID guid{};
    guid.Data1 = static_cast<unsigned long>(w[0]);
    guid.Data2 = static_cast<unsigned short>(w[1] >> 16);
    guid.Data3 = static_cast<unsigned short>(w[1] & 0xFFFF);
    for (int i = 0; i < 4; ++i) {
        guid.Data4[i] = static_cast<unsigned char>(w[2] >> (24 - 8 * i));
        guid.Data4[4 + i] = static_cast<unsigned char>(w[3] >> (24 - 8 * i));
    }
    static_assert(sizeof guid == 16);
    std::memcpy(result.data(), &guid, 16);
#else
    for (int word = 0; word < 4; ++word)
        for (int i = 0; i < 4; ++i)
            result[static_cast<std::size_t>(4 * word + i)] =
                static_cast<char>(w[static_cast<std::size_t>(word)] >> (24 - 8 * i));
#endif
    return result;
}

inline bool same(const char* uid, const std::string& text) {
    return std::memcmp(uid, bytes(text).data(), 16) == 0;
}

} // namespace published

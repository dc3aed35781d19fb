// SPDX-License-Identifier: MIT
#include "platform/os/PathJoin.h"

#include <cstring>

namespace {

// Appends text at out[length]; false when it would not leave room for the terminator.
bool append(char (&out)[kMaxPath], std::size_t& length, const char* text) {
    const std::size_t size = std::strlen(text);
    if (size >= kMaxPath - length)
        return false;
    std::memcpy(out + length, text, size);
    length += size;
    return true;
}

} // namespace

bool joinPath(char (&out)[kMaxPath], const char* directory,
              std::initializer_list<const char*> names) {
    static constexpr char separator[] = {kPathSeparator, 0};
    std::size_t length = 0;
    bool fits = append(out, length, directory);
    bool first = true;
    for (const char* name : names) {
        if (!first)
            fits = fits && append(out, length, separator);
        fits = fits && append(out, length, name);
        first = false;
    }
    out[fits ? length : 0] = 0;
    return fits;
}

void cutAfterLastSeparator(char* path) {
    if (char* separator = std::strrchr(path, kPathSeparator))
        separator[1] = 0;
}

void useBundleResources(char (&directory)[kMaxPath]) {
    constexpr char kContents[] = "Contents";
    constexpr char kResources[] = "Resources";
    const std::size_t length = std::strlen(directory);
    if (length < 2 || directory[length - 1] != kPathSeparator)
        return;
    // The start of the last folder's name, and the folder before it.
    std::size_t platformStart = length - 1;
    while (platformStart > 0 && directory[platformStart - 1] != kPathSeparator)
        --platformStart;
    const std::size_t nameLength = sizeof kContents - 1;
    if (platformStart < nameLength + 1 || platformStart == length - 1)
        return;
    const std::size_t contentsStart = platformStart - 1 - nameLength;
    if (std::memcmp(directory + contentsStart, kContents, nameLength) != 0 ||
        (contentsStart > 0 && directory[contentsStart - 1] != kPathSeparator))
        return;
    if (platformStart + sizeof kResources >= kMaxPath)
        return;
    std::memcpy(directory + platformStart, kResources, sizeof kResources - 1);
    directory[platformStart + sizeof kResources - 1] = kPathSeparator;
    directory[platformStart + sizeof kResources] = 0;
}

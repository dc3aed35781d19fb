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

// SPDX-License-Identifier: MIT
#include "platform/os/TextScanner.h"

#include <limits>

namespace {

// The white space of the "C" locale, as scanf skips it.
bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// Stores a character at text[length] while there is room before the terminator.
void store(char* text, std::size_t capacity, std::size_t& length, int c) {
    if (length + 1 < capacity)
        text[length++] = static_cast<char>(c);
}

} // namespace

// A start that is not the whole mark is read as it is: the first block holds the file's first
// three bytes whenever it has them, since fread answers short only at the end or an error.
TextScanner::TextScanner(std::FILE* stream) : stream(stream) {
    if (fill() && startsWithByteOrderMark(buffer, length))
        position = kByteOrderMarkSize;
}

// The end, once met, stays: the stream is not asked again.
bool TextScanner::fill() {
    position = 0;
    length = ended ? 0 : std::fread(buffer, 1, sizeof buffer, stream);
    ended = length < sizeof buffer;
    return length > 0;
}

void TextScanner::skipSpace() {
    int c;
    do
        c = next();
    while (isSpace(c));
    if (c != EOF)
        unread();
}

bool TextScanner::atEnd() {
    skipSpace();
    const int c = next();
    if (c == EOF)
        return true;
    unread();
    return false;
}

bool TextScanner::readInt(int32_t* value) {
    skipSpace();
    int c = next();
    const bool negative = c == '-';
    if (c == '-' || c == '+')
        c = next();
    if (!isDigit(c)) {
        if (c != EOF)
            unread();
        return false;
    }
    // Accumulated as a magnitude in 64 bits and held at the first value past the 32-bit range.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; isDigit(c); c = next()) {
        if (magnitude <= kLimit)
            magnitude = magnitude * 10 + (c - '0');
    }
    if (c != EOF)
        unread();
    if (negative)
        *value = static_cast<int32_t>(magnitude >= kLimit ? -kLimit : -magnitude);
    else
        *value = static_cast<int32_t>(magnitude >= kLimit ? kLimit - 1 : magnitude);
    return true;
}

bool TextScanner::readWord(char* text, std::size_t capacity) {
    skipSpace();
    std::size_t length = 0;
    int c = next();
    if (c == EOF)
        return false;
    for (; c != EOF && !isSpace(c); c = next())
        store(text, capacity, length, c);
    if (c != EOF)
        unread();
    if (capacity > 0)
        text[length] = 0;
    return true;
}

bool TextScanner::readUntil(char end, char* text, std::size_t capacity) {
    std::size_t count = 0;
    std::size_t length = 0;
    int c = next();
    for (; c != EOF && c != static_cast<unsigned char>(end); c = next(), ++count)
        store(text, capacity, length, c);
    if (c != EOF)
        unread();
    if (count == 0)
        return false;
    if (capacity > 0)
        text[length] = 0;
    return true;
}

bool TextScanner::expect(char c) {
    const int found = next();
    if (found == static_cast<unsigned char>(c))
        return true;
    if (found != EOF)
        unread();
    return false;
}

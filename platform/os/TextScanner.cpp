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

// The POSIX stream lock; the Windows C runtime reads with a lock per character.
#ifdef _WIN32
TextScanner::TextScanner(std::FILE* stream) : stream(stream) {
    skipByteOrderMark();
}
TextScanner::~TextScanner() = default;
int TextScanner::next() {
    return std::getc(stream);
}
#else
TextScanner::TextScanner(std::FILE* stream) : stream(stream) {
    flockfile(stream);
    skipByteOrderMark();
}
TextScanner::~TextScanner() {
    funlockfile(stream);
}
int TextScanner::next() {
    return getc_unlocked(stream);
}
#endif

// Only one character can be pushed back, so a start that is not the whole mark is read again
// from where it began; on a stream that cannot seek, a first byte other than the mark's is
// still pushed back, and only a partial mark (no text any reader accepts) is lost.
void TextScanner::skipByteOrderMark() {
    const long start = std::ftell(stream);
    const int first = next();
    if (first != 0xEF) {
        if (first != EOF)
            unread(first);
        return;
    }
    char mark[kByteOrderMarkSize] = {static_cast<char>(first)};
    std::size_t length = 1;
    for (int c; length < kByteOrderMarkSize && (c = next()) != EOF; ++length)
        mark[length] = static_cast<char>(c);
    if (!startsWithByteOrderMark(mark, length) && start >= 0)
        std::fseek(stream, start, SEEK_SET);
}

void TextScanner::unread(int c) {
    std::ungetc(c, stream);
}

void TextScanner::skipSpace() {
    int c;
    do
        c = next();
    while (isSpace(c));
    if (c != EOF)
        unread(c);
}

bool TextScanner::atEnd() {
    skipSpace();
    const int c = next();
    if (c == EOF)
        return true;
    unread(c);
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
            unread(c);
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
        unread(c);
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
        unread(c);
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
        unread(c);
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
        unread(found);
    return false;
}

// SPDX-License-Identifier: MIT
// Formatted reading of a text stream with the conversions of the C library's scanf family, but
// into bounded storage: every field is read whole, as scanf reads it, and stored cut to its
// buffer, so nothing in a file can overrun a field.
//
// Each read answers whether the field matched; a field that does not match (or meets the end
// of the stream) stops a record, as it stops scanf; the one character of lookahead a field
// reads past is left for the next field, as scanf leaves it. The stream is read in blocks into
// the scanner's own buffer (a small file in one read), so its position afterwards lies past
// what was scanned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The UTF-8 byte-order mark that some editors (Notepad) write at the start of a text file.
constexpr std::size_t kByteOrderMarkSize = 3;
inline bool startsWithByteOrderMark(const char* text, std::size_t length) {
    return length >= kByteOrderMarkSize && static_cast<unsigned char>(text[0]) == 0xEF &&
           static_cast<unsigned char>(text[1]) == 0xBB &&
           static_cast<unsigned char>(text[2]) == 0xBF;
}

class TextScanner {
public:
    // A UTF-8 byte-order mark at the stream's position (a file's start) is read past; anything
    // else there is left for the first read.
    explicit TextScanner(std::FILE* stream);
    TextScanner(const TextScanner&) = delete;
    TextScanner& operator=(const TextScanner&) = delete;

    // A blank in a format: skips any run of white space, line breaks included.
    void skipSpace();
    // "%d": white space, an optional sign, decimal digits. A number beyond the 32-bit range is
    // stored as the nearest 32-bit limit.
    bool readInt(int32_t* value);
    // "%s": white space, then one word without blanks, stored cut to capacity - 1 characters.
    bool readWord(char* text, std::size_t capacity);
    // "%[^c]": one or more characters up to, not including, the next c (no white space is
    // skipped first), stored cut to capacity - 1 characters.
    bool readUntil(char end, char* text, std::size_t capacity);
    // A plain character in a format: matches exactly that character.
    bool expect(char c);
    // True when nothing is left to read, once white space is skipped (scanf's "input failure").
    bool atEnd();

private:
    static constexpr std::size_t kBufferSize = 4096;

    bool fill();
    int next() {
        if (position == length && !fill())
            return EOF;
        return static_cast<unsigned char>(buffer[position++]);
    }
    // Gives back the character next() has just answered (never EOF).
    void unread() { --position; }

    std::FILE* stream;
    std::size_t position = 0;
    std::size_t length = 0;
    bool ended = false;
    char buffer[kBufferSize];
};

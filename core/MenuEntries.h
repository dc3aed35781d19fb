// SPDX-License-Identifier: MIT
// The entries of a menu slot: its layout description split at the commas.
#pragma once

// The longest text a menu entry keeps from its piece of the description.
constexpr int kMaxMenuEntryLength = 47;

// Splits a menu description at its commas into entries: every piece is an entry, empty ones
// included, cut to kMaxMenuEntryLength characters. Calls add(text) once per entry, in order.
template <typename AddEntry> void forEachMenuEntry(const char* description, AddEntry add) {
    char piece[kMaxMenuEntryLength + 1];
    int length = 0;
    for (const char* c = description;; ++c) {
        if (*c == ',' || *c == '\0') {
            piece[length] = '\0';
            add(static_cast<const char*>(piece));
            length = 0;
            if (*c == '\0')
                return;
        } else if (length < kMaxMenuEntryLength) {
            piece[length++] = *c;
        }
    }
}

// SPDX-License-Identifier: MIT
// What kestra-render says on standard error: warnings (unless -q), and on a terminal, or with -v
// anywhere, the notes of what it did and its closing line. Errors are printed by main.
#pragma once

#include "host/RenderJob.h"

#include <string>

class Console {
public:
    explicit Console(Verbosity verbosity);

    void warn(const std::string& text);
    // The closing line and the like: on a terminal, or with -v.
    void note(const std::string& text) const;
    // What is being read and how: with -v only.
    void detail(const std::string& text) const;
    int warnings() const { return warningCount; }
    // A progress bar is drawn only on a terminal, never with -q.
    bool showsProgress() const { return progress; }

private:
    bool warningsShown;
    bool notesShown;
    bool detailsShown;
    bool progress;
    int warningCount = 0;
};

// "0:03.250", "1:02:03.000": a length of audio.
std::string durationText(double seconds);
// "-3.1 dBFS", "-inf dBFS": a peak level.
std::string levelText(float peak);

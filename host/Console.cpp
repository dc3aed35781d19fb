// SPDX-License-Identifier: MIT
#include "host/Console.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

Console::Console(Verbosity verbosity)
    : warningsShown(verbosity != Verbosity::Quiet),
      notesShown(verbosity == Verbosity::Verbose ||
                 (verbosity == Verbosity::Normal && isatty(STDERR_FILENO))),
      detailsShown(verbosity == Verbosity::Verbose),
      progress(verbosity != Verbosity::Quiet && isatty(STDERR_FILENO)) {}

void Console::warn(const std::string& text) {
    ++warningCount;
    if (warningsShown)
        std::fprintf(stderr, "kestra-render: warning: %s\n", text.c_str());
}

void Console::note(const std::string& text) const {
    if (notesShown)
        std::fprintf(stderr, "%s\n", text.c_str());
}

void Console::detail(const std::string& text) const {
    if (detailsShown)
        std::fprintf(stderr, "%s\n", text.c_str());
}

std::string durationText(double seconds) {
    const auto milliseconds = static_cast<long long>(std::llround(std::max(seconds, 0.0) * 1000));
    const long long hours = milliseconds / 3600000;
    const long long minutes = milliseconds / 60000 % 60;
    const double rest = static_cast<double>(milliseconds % 60000) / 1000.0;
    char text[48];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%06.3f", hours, minutes, rest);
    else
        std::snprintf(text, sizeof text, "%lld:%06.3f", minutes, rest);
    return text;
}

std::string levelText(float peak) {
    if (!(peak > 0.0f))
        return "-inf dBFS";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
    return text;
}

// SPDX-License-Identifier: MIT
#include "host/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

std::string clockText(double seconds) {
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

} // namespace

ProgressBar::ProgressBar(bool wanted, std::optional<std::size_t> total, int sampleRate)
    : enabled(wanted && (!total || *total > static_cast<std::size_t>(sampleRate))),
      sampleRate(sampleRate) {}

ProgressBar::~ProgressBar() {
    if (drawn)
        std::fputs("\n", stderr);
}

void ProgressBar::update(std::size_t done, std::optional<std::size_t> total) {
    if (!enabled)
        return;
    const auto now = Clock::now();
    const bool finished = total && done >= *total;
    if (drawn && !finished && now - lastDrawn < kRedrawInterval)
        return;
    const double elapsed = std::chrono::duration<double>(now - started).count();
    if (total && *total > 0) {
        const double fraction = std::min(1.0, static_cast<double>(done) / *total);
        const int filled = static_cast<int>(fraction * kBarWidth);
        std::string bar(kBarWidth, '-');
        bar.replace(0, static_cast<std::size_t>(filled), static_cast<std::size_t>(filled), '#');
        const double left = fraction > 0.0 ? elapsed * (1.0 - fraction) / fraction : 0.0;
        std::fprintf(stderr, "\rrendering [%s] %3d%%  %s elapsed, %s left ", bar.c_str(),
                     static_cast<int>(fraction * 100.0), clockText(elapsed).c_str(),
                     clockText(left).c_str());
    } else {
        std::fprintf(stderr, "\rrendering: %s of audio, %s elapsed ",
                     clockText(static_cast<double>(done) / sampleRate).c_str(),
                     clockText(elapsed).c_str());
    }
    std::fflush(stderr);
    drawn = true;
    lastDrawn = now;
}

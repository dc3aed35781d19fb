#include "host/ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

} // namespace

ProgressBar::ProgressBar(bool wanted, std::size_t totalFrames, int sampleRate)
    : enabled(wanted && isatty(STDERR_FILENO) &&
              totalFrames > static_cast<std::size_t>(sampleRate)) {}

ProgressBar::~ProgressBar() {
    if (drawn)
        std::fputs("\n", stderr);
}

void ProgressBar::update(std::size_t done, std::size_t total) {
    if (!enabled || total == 0)
        return;
    const auto now = Clock::now();
    if (drawn && done < total && now - lastDrawn < kRedrawInterval)
        return;
    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    const int filled = static_cast<int>(fraction * kBarWidth);
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[kBarWidth] = '\0';
    std::fprintf(stderr, "\rrendering [%s] %3d%%", bar, static_cast<int>(fraction * 100.0));
    std::fflush(stderr);
    drawn = true;
    lastDrawn = now;
}

#include "host/ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

} // namespace

ProgressBar::ProgressBar(bool enabled)
    : enabled(enabled && isatty(STDERR_FILENO)), started(Clock::now()) {}

ProgressBar::~ProgressBar() {
    if (drawn)
        std::fputs("\n", stderr);
}

void ProgressBar::update(std::size_t done, std::size_t total) {
    if (!enabled || total == 0)
        return;
    const auto now = Clock::now();
    if (now - started < kQuietTime || (drawn && now - lastDrawn < kRedrawInterval && done < total))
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

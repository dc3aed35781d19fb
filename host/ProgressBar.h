// SPDX-License-Identifier: MIT
// A progress bar on standard error for the whole job (reading and writing stay within a few
// chunks of the rendering, which the bar follows), with the time spent and the time left. Drawn
// only when wanted (a terminal, no -q) and for more than a second of audio; it clears its line when
// the job ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

class ProgressBar {
public:
    // total: the frames expected, when known (standard input may not tell).
    ProgressBar(bool wanted, std::optional<std::size_t> total, int sampleRate);
    ~ProgressBar();

    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(std::size_t done, std::optional<std::size_t> total);

private:
    using Clock = std::chrono::steady_clock;

    bool enabled;
    int sampleRate;
    bool drawn = false;
    Clock::time_point started = Clock::now();
    Clock::time_point lastDrawn;
};

// A progress bar on standard error, for renders of more than a second of audio when standard
// error is a terminal; short renders, pipes and --quiet stay silent.
#pragma once

#include <chrono>
#include <cstddef>

class ProgressBar {
public:
    ProgressBar(bool wanted, std::size_t totalFrames, int sampleRate);
    ~ProgressBar();

    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(std::size_t done, std::size_t total);

private:
    using Clock = std::chrono::steady_clock;

    bool enabled;
    bool drawn = false;
    Clock::time_point lastDrawn;
};

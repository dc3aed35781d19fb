// A progress bar on standard error. It draws only when standard error is a terminal and the
// render has already run for more than a second, so short renders and pipes stay quiet.
#pragma once

#include <chrono>
#include <cstddef>

class ProgressBar {
public:
    explicit ProgressBar(bool enabled);
    ~ProgressBar();

    void update(std::size_t done, std::size_t total);

private:
    using Clock = std::chrono::steady_clock;

    bool enabled;
    bool drawn = false;
    Clock::time_point started;
    Clock::time_point lastDrawn;
};

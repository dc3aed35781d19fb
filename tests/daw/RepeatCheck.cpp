// SPDX-License-Identifier: MIT
// kestra-repeat-check FILE LAG repeats|dry: reads an exported audio file and compares its first
// channel with itself LAG frames later, over one second after the first quarter second. An
// output that repeats a slice of LAG frames correlates almost perfectly; noise that passed dry
// hardly at all. Prints the figures; exit status 0 when the file is what was expected.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[3], "repeats") != 0 && std::strcmp(argv[3], "dry") != 0)) {
        std::fprintf(stderr, "usage: %s FILE LAG repeats|dry\n", argv[0]);
        return 2;
    }
    const long lag = std::strtol(argv[2], nullptr, 10);
    const bool expectRepeats = std::strcmp(argv[3], "repeats") == 0;
    SF_INFO info{};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (!file) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);

    const long start = info.samplerate / 4;
    const long count = info.samplerate;
    if (lag <= 0 || read < start + count + lag) {
        std::fprintf(stderr, "%s: %lld frames are too few for the comparison\n", argv[1],
                     static_cast<long long>(read));
        return 1;
    }
    auto sample = [&](long frame) {
        return static_cast<double>(frames[static_cast<std::size_t>(frame * info.channels)]);
    };
    double product = 0, energyNow = 0, energyLater = 0;
    for (long i = start; i < start + count; ++i) {
        product += sample(i) * sample(i + lag);
        energyNow += sample(i) * sample(i);
        energyLater += sample(i + lag) * sample(i + lag);
    }
    const double rms = std::sqrt(energyNow / static_cast<double>(count));
    const double correlation =
        energyNow > 0 && energyLater > 0 ? product / std::sqrt(energyNow * energyLater) : 0.0;
    std::printf("%s: %d Hz, rms %.4f, correlation at a lag of %ld frames %.4f\n", argv[1],
                info.samplerate, rms, lag, correlation);
    // The noise is about -21 dBFS; a silent export would prove nothing either way.
    if (rms < 0.01) {
        std::fprintf(stderr, "%s is silent\n", argv[1]);
        return 1;
    }
    const bool repeats = correlation > 0.95;
    const bool dry = std::fabs(correlation) < 0.1;
    if (expectRepeats ? repeats : dry)
        return 0;
    std::fprintf(stderr, "%s: expected %s\n", argv[1], expectRepeats ? "a repeat" : "no repeat");
    return 1;
}

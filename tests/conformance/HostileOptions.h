// SPDX-License-Identifier: MIT
// The command line every hostile host takes: --calls N (default 10000) and --seed S (default: the
// clock), so a run is replayed from the line it prints first.
#pragma once

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

struct HostileOptions {
    long calls = 10000;
    uint64_t seed = 0;
};

// Reads the options and prints "<name>: seed S, N calls (replay: ...)". False, after printing the
// usage, for anything else on the command line.
inline bool readHostileOptions(int argc, char** argv, const char* name, HostileOptions& options) {
    options.seed =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--calls")
            options.calls = std::strtol(argv[i + 1], nullptr, 10);
        else if (option == "--seed")
            options.seed = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: %s [--calls N] [--seed S]\n", argv[0]);
            return false;
        }
    }
    std::printf("%s: seed %" PRIu64 ", %ld calls (replay: --seed %" PRIu64 " --calls %ld)\n", name,
                options.seed, options.calls, options.seed, options.calls);
    std::fflush(stdout);
    return true;
}

// SPDX-License-Identifier: MIT
// DenormalGuard: while alive, the SSE unit flushes subnormal results to zero and reads subnormal
// inputs as zero (MXCSR FTZ and DAZ), so a decaying filter tail costs no more than any other
// signal; the caller's setting comes back when the guard leaves scope. A guard that finds both
// bits set already (an outer guard, or a host that runs so) writes nothing: writing MXCSR stalls
// the processor, and a block cut at many events would pay for it at every slice. Nothing on
// other architectures.
//
// LazyDenormalGuard takes a DenormalGuard at its first engage() and keeps it to the end of its own
// scope: a block that only copies samples (no repeat plays) never touches the register.
#pragma once

#include <optional>

#if defined(__SSE2__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define KESTRA_HAS_MXCSR 1
#endif

class DenormalGuard {
public:
#ifdef KESTRA_HAS_MXCSR
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;

    static constexpr unsigned kBoth = kFlushToZero | kDenormalsAreZero;

    DenormalGuard() : saved(_mm_getcsr()) {
        if ((saved & kBoth) != kBoth)
            _mm_setcsr(saved | kBoth);
    }
    ~DenormalGuard() {
        if ((saved & kBoth) != kBoth)
            _mm_setcsr(saved);
    }
#else
    DenormalGuard() = default;
#endif
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
#ifdef KESTRA_HAS_MXCSR
    unsigned saved;
#endif
};

class LazyDenormalGuard {
public:
    void engage() {
        if (!guard_)
            guard_.emplace();
    }

private:
    std::optional<DenormalGuard> guard_;
};

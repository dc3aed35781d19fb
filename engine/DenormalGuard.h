// SPDX-License-Identifier: MIT
// DenormalGuard: while engaged, the SSE unit flushes subnormal results to zero and reads subnormal
// inputs as zero (MXCSR FTZ and DAZ), so a decaying filter tail costs no more than any other
// signal; the caller's setting comes back when the guard leaves scope. A guard that finds both
// bits set already (an outer guard, or a host that runs so) writes nothing: writing MXCSR stalls
// the processor, and a block cut at many events would pay for it at every slice. Nothing on
// other architectures.
//
// A guard made with OnDemand engages at its first engage() and stays engaged to the end of its
// scope: a block that only copies samples (no repeat plays) never touches the register.
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define KESTRA_HAS_MXCSR 1
#endif

class DenormalGuard {
public:
    struct OnDemand {};

    DenormalGuard() { engage(); }
    explicit DenormalGuard(OnDemand) {}
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

#ifdef KESTRA_HAS_MXCSR
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    static constexpr unsigned kBoth = kFlushToZero | kDenormalsAreZero;

    ~DenormalGuard() {
        if (changed_)
            _mm_setcsr(saved_);
    }
    void engage() {
        if (engaged_)
            return;
        engaged_ = true;
        saved_ = _mm_getcsr();
        changed_ = (saved_ & kBoth) != kBoth;
        if (changed_)
            _mm_setcsr(saved_ | kBoth);
    }

private:
    unsigned saved_ = 0;
    bool engaged_ = false;
    bool changed_ = false; // the caller's mode lacked a bit and comes back at the end
#else
    void engage() {}
#endif
};

// SPDX-License-Identifier: MIT
// SvfFilter: a resonant two-pole state-variable filter for one channel, run twice per sample.
//
// Per pass, from the state (low, band) and input x:
//   notch = x - q*band,  low += f*band,  high = notch - low,  band = clamp(band) + f*high
// The second pass repeats this on the same x from the first pass's results; the output is the
// first pass's low or high value. Only the band value entering the band update is clamped to
// -1..1; the stored band itself may exceed it. Intermediates are doubles, state and output floats.
#pragma once

#include <cstdint>

class SvfFilter {
public:
    // A state beyond this magnitude (or not a number) is running away, not ringing, and the
    // filter starts again from silence. Near the top of the cutoff range at sample rates below
    // about 35 kHz (f near its limit of sqrt(2)), and for inputs far above full scale, the band
    // clamp lets the recurrence grow by up to about 5.8 times per sample until it is no longer
    // finite. Where it is stable it stays far below: DC, tones and square waves of amplitude 1000,
    // at any cutoff and resonance and at rates from 8 to 192 kHz, keep both states below 3000. So
    // the guard changes nothing the filter renders finite and stable.
    static constexpr double kRunawayLimit = 1e5;

    SvfFilter();

    // Zeroes the state; the coefficients stay.
    void clear() {
        low_ = 0.0f;
        band_ = 0.0f;
    }

    // Coefficients from a cutoff control v and a resonance control d (both 0..1) at a sample
    // rate (Hz):
    //   fc = 440 * 2^((sqrt(v) * 100 - 40) / 12), held within 60..12000 Hz
    //   f  = 2 sin(pi * min(fc / (2 * sampleRate), 0.25))
    //   q  = min(2/f - f/2, 2, 2 * (1 - (0.1 + 0.85 d)^(1/4)))
    // Repeated calls with the same arguments and sample rate do no work.
    void setParams(float cutoff, float resonance, int32_t sampleRate);

    void processLowPass(float* buffer, int32_t count);
    void processHighPass(float* buffer, int32_t count);

    // Both channels at once: they share coefficients, and running the two recurrences side by side
    // lets them overlap. Each channel's result is exactly what its own filter alone would give.
    static void processLowPassPair(SvfFilter& left, SvfFilter& right, float* leftBuffer,
                                   float* rightBuffer, int32_t count);
    static void processHighPassPair(SvfFilter& left, SvfFilter& right, float* leftBuffer,
                                    float* rightBuffer, int32_t count);

    // Copies another filter's coefficients (not its state).
    void copyParams(const SvfFilter& other);

    float low() const { return low_; }
    float band() const { return band_; }
    float f() const { return f_; }
    float q() const { return q_; }

private:
    template <bool HighPass> void run(float* buffer, int32_t count);
    template <bool HighPass>
    static void runPair(SvfFilter& left, SvfFilter& right, float* leftBuffer, float* rightBuffer,
                        int32_t count);

    float low_ = 0.0f;
    float band_ = 0.0f;
    float f_ = 0.0f;
    float q_ = 0.0f;
    // Arguments of the last coefficient computation, so an unchanged control costs nothing.
    float lastCutoff_ = 0.0f;
    float lastResonance_ = 0.0f;
    int32_t lastSampleRate_ = 0;
    bool hasParams_ = false;
};

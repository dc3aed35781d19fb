// SPDX-License-Identifier: MIT
#include "engine/SvfFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kMaxCutoffHz = 12000.0;
constexpr double kMinCutoffHz = 60.0;
constexpr double kMaxRelativeCutoff = 0.25; // of twice the sample rate: keeps f at most sqrt(2)

// Cutoff and resonance are control values in 0..1. Outside that range the formulas break: a
// negative cutoff has no square root and a resonance past about 1.06 turns the damping
// negative, and either would leave the filter ringing NaN or growing without bound until
// cleared. Such values (and NaN) are held to the nearest end of the range; inside it nothing
// changes, and above 1 the cutoff was already at its 12000 Hz limit.
float controlInUnitRange(float value) {
    if (!(value > 0.0f))
        return 0.0f;
    return std::min(value, 1.0f);
}

double clampBand(double value) {
    if (value > 1.0)
        return 1.0;
    if (value <= -1.0)
        return -1.0;
    return value;
}

// One sample through both passes; updates the state and answers the first pass's output.
template <bool HighPass>
inline float step(float input, float& low, float& band, double f, double q) {
    const double x = input;
    const double notch1 = x - q * band;
    const double low1 = low + f * band;
    const double high1 = notch1 - low1;
    const double band1 = clampBand(band) + f * high1;
    const double notch2 = x - q * band1;
    const double low2 = low1 + f * band1;
    const double high2 = notch2 - low2;
    const double band2 = clampBand(band1) + f * high2;
    if (!(std::fabs(low2) <= SvfFilter::kRunawayLimit &&
          std::fabs(band2) <= SvfFilter::kRunawayLimit)) {
        // Start again from silence instead of growing into infinity and then NaN, which would
        // stay in the state for the rest of the switch repeat.
        low = 0.0f;
        band = 0.0f;
        return 0.0f;
    }
    low = static_cast<float>(low2);
    band = static_cast<float>(band2);
    return static_cast<float>(HighPass ? high1 : low1);
}

} // namespace

SvfFilter::SvfFilter() {
    clear();
    setParams(0.5f, 0.5f, 44100);
}

void SvfFilter::setParams(float cutoff, float resonance, int32_t sampleRate) {
    const float v = controlInUnitRange(cutoff);
    const float d = controlInUnitRange(resonance);
    if (hasParams_ && v == lastCutoff_ && d == lastResonance_ && sampleRate == lastSampleRate_)
        return;

    double cutoffHz =
        440.0 * std::pow(2.0, (std::sqrt(static_cast<double>(v)) * 100.0 - 40.0) / 12.0);
    if (cutoffHz > kMaxCutoffHz)
        cutoffHz = kMaxCutoffHz;
    if (cutoffHz < kMinCutoffHz)
        cutoffHz = kMinCutoffHz;
    double relative = cutoffHz / (2.0 * sampleRate);
    // No host runs at a sample rate of zero or below; the filter then takes the highest cutoff it
    // can be stable at rather than a meaningless one.
    if (!(relative > 0.0) || relative > kMaxRelativeCutoff)
        relative = kMaxRelativeCutoff;
    const double f = 2.0 * std::sin(std::numbers::pi * relative);
    const double p = std::pow(0.1 + 0.85 * static_cast<double>(d), 0.25);
    const double q = std::min({2.0 / f - f / 2.0, 2.0, 2.0 * (1.0 - p)});

    f_ = static_cast<float>(f);
    q_ = static_cast<float>(q);
    lastCutoff_ = v;
    lastResonance_ = d;
    lastSampleRate_ = sampleRate;
    hasParams_ = true;
}

void SvfFilter::copyParams(const SvfFilter& other) {
    f_ = other.f_;
    q_ = other.q_;
    lastCutoff_ = other.lastCutoff_;
    lastResonance_ = other.lastResonance_;
    lastSampleRate_ = other.lastSampleRate_;
    hasParams_ = other.hasParams_;
}

template <bool HighPass> void SvfFilter::run(float* buffer, int32_t count) {
    const double f = f_;
    const double q = q_;
    float low = low_;
    float band = band_;
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = step<HighPass>(buffer[i], low, band, f, q);
    low_ = low;
    band_ = band;
}

template <bool HighPass>
void SvfFilter::runPair(SvfFilter& left, SvfFilter& right, float* leftBuffer, float* rightBuffer,
                        int32_t count) {
    const double leftF = left.f_;
    const double leftQ = left.q_;
    const double rightF = right.f_;
    const double rightQ = right.q_;
    float leftLow = left.low_;
    float leftBand = left.band_;
    float rightLow = right.low_;
    float rightBand = right.band_;
    for (int32_t i = 0; i < count; ++i) {
        leftBuffer[i] = step<HighPass>(leftBuffer[i], leftLow, leftBand, leftF, leftQ);
        rightBuffer[i] = step<HighPass>(rightBuffer[i], rightLow, rightBand, rightF, rightQ);
    }
    left.low_ = leftLow;
    left.band_ = leftBand;
    right.low_ = rightLow;
    right.band_ = rightBand;
}

void SvfFilter::processLowPass(float* buffer, int32_t count) {
    run<false>(buffer, count);
}

void SvfFilter::processHighPass(float* buffer, int32_t count) {
    run<true>(buffer, count);
}

void SvfFilter::processLowPassPair(SvfFilter& left, SvfFilter& right, float* leftBuffer,
                                   float* rightBuffer, int32_t count) {
    runPair<false>(left, right, leftBuffer, rightBuffer, count);
}

void SvfFilter::processHighPassPair(SvfFilter& left, SvfFilter& right, float* leftBuffer,
                                    float* rightBuffer, int32_t count) {
    runPair<true>(left, right, leftBuffer, rightBuffer, count);
}

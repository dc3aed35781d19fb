// SPDX-License-Identifier: MIT
#include "engine/SvfFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KESTRA_SVF_PAIRED 1
#endif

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

// value above 1 gives 1, value at or below -1 gives -1, anything else (NaN too) itself. Written
// as min(1, value) then max(-1, that) in the instruction's own operand order ("a < b ? a : b"),
// so it compiles to minsd and maxsd without a branch: at high resonance the band crosses the
// limits too often for a branch to be predicted.
double clampBand(double value) {
    const double belowOne = 1.0 < value ? 1.0 : value;
    return -1.0 > belowOne ? -1.0 : belowOne;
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

#ifdef KESTRA_SVF_PAIRED
// The two channels in the two lanes of one register: every lane does exactly the operations of
// step (the same IEEE double operations in the same order, the same conversions to float), so
// each channel's samples are bit for bit its own filter's.
template <bool HighPass>
void SvfFilter::runPair(SvfFilter& left, SvfFilter& right, float* leftBuffer, float* rightBuffer,
                        int32_t count) {
    const __m128d f = _mm_set_pd(right.f_, left.f_);
    const __m128d q = _mm_set_pd(right.q_, left.q_);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d minusOne = _mm_set1_pd(-1.0);
    const __m128d limit = _mm_set1_pd(kRunawayLimit);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    auto clamp = [&](__m128d value) { return _mm_max_pd(minusOne, _mm_min_pd(one, value)); };
    // The state as doubles that hold its float values exactly.
    __m128d low = _mm_cvtps_pd(_mm_set_ps(0.0f, 0.0f, right.low_, left.low_));
    __m128d band = _mm_cvtps_pd(_mm_set_ps(0.0f, 0.0f, right.band_, left.band_));
    for (int32_t i = 0; i < count; ++i) {
        const __m128d x = _mm_cvtps_pd(_mm_set_ps(0.0f, 0.0f, rightBuffer[i], leftBuffer[i]));
        const __m128d notch1 = _mm_sub_pd(x, _mm_mul_pd(q, band));
        const __m128d low1 = _mm_add_pd(low, _mm_mul_pd(f, band));
        const __m128d high1 = _mm_sub_pd(notch1, low1);
        const __m128d band1 = _mm_add_pd(clamp(band), _mm_mul_pd(f, high1));
        const __m128d notch2 = _mm_sub_pd(x, _mm_mul_pd(q, band1));
        const __m128d low2 = _mm_add_pd(low1, _mm_mul_pd(f, band1));
        const __m128d high2 = _mm_sub_pd(notch2, low2);
        const __m128d band2 = _mm_add_pd(clamp(band1), _mm_mul_pd(f, high2));
        __m128 output = _mm_cvtpd_ps(HighPass ? high1 : low1);
        low = _mm_cvtps_pd(_mm_cvtpd_ps(low2));
        band = _mm_cvtps_pd(_mm_cvtpd_ps(band2));
        // Both lanes within the limit (false for NaN) is the case a branch predicts, kept off
        // the state's chain; a lane beyond it starts again from silence and gives 0, as step.
        const __m128d bounded = _mm_and_pd(_mm_cmple_pd(_mm_and_pd(low2, magnitude), limit),
                                           _mm_cmple_pd(_mm_and_pd(band2, magnitude), limit));
        if (_mm_movemask_pd(bounded) != 3) {
            low = _mm_and_pd(bounded, low);
            band = _mm_and_pd(bounded, band);
            const __m128 lanes = _mm_castpd_ps(bounded); // each channel's mask, twice
            output = _mm_and_ps(_mm_shuffle_ps(lanes, lanes, _MM_SHUFFLE(2, 2, 2, 0)), output);
        }
        _mm_store_ss(&leftBuffer[i], output);
        _mm_store_ss(&rightBuffer[i], _mm_shuffle_ps(output, output, 1));
    }
    const __m128 lowFloats = _mm_cvtpd_ps(low);
    const __m128 bandFloats = _mm_cvtpd_ps(band);
    left.low_ = _mm_cvtss_f32(lowFloats);
    right.low_ = _mm_cvtss_f32(_mm_shuffle_ps(lowFloats, lowFloats, 1));
    left.band_ = _mm_cvtss_f32(bandFloats);
    right.band_ = _mm_cvtss_f32(_mm_shuffle_ps(bandFloats, bandFloats, 1));
}
#else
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
#endif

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

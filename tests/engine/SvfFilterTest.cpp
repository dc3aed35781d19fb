// SPDX-License-Identifier: MIT
#include "engine/SvfFilter.h"

#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct CoefficientCase {
    const char* what;
    int32_t sampleRate;
    float cutoff;
    float resonance;
    double f;
    double q;
};

TEST(SvfFilterCoefficients, FollowCutoffResonanceAndSampleRate) {
    // f = 2 sin(pi fc / 2 rate); the q figures are 2 (1 - (0.1 + 0.85 d)^(1/4)) unless capped.
    const double f60 = 0.0042742725;    // 60 Hz at 44100
    const double f440 = 0.031343405;    // 440 Hz
    const double f12000 = 0.82906235;   // 12000 Hz
    const double fQuarter = 1.41421356; // r held at 0.25
    const CoefficientCase cases[] = {
        {"middle", 44100, 0.5f, 0.5f, 0.18447993, 0.29756781},
        {"no resonance", 44100, 0.5f, 0.0f, 0.18447993, 0.87531735},
        {"full resonance", 44100, 0.5f, 1.0f, 0.18447993, 0.025482910},
        {"0.16 is 440 Hz", 44100, 0.16f, 0.5f, f440, 0.29756781},
        {"0 is held at 60 Hz", 44100, 0.0f, 0.0f, f60, 0.87531735},
        {"just below 0.00303 is 60 Hz", 44100, 0.003f, 0.0f, f60, 0.87531735},
        {"just above 0.00303 is above 60 Hz", 44100, 0.0031f, 0.0f, 0.0042894570, 0.87531735},
        {"1 is held at 12000 Hz", 44100, 1.0f, 0.0f, f12000, 0.87531735},
        {"above 0.9454 is 12000 Hz", 44100, 0.9455f, 0.0f, f12000, 0.87531735},
        {"below 0.9454 is under 12000 Hz", 44100, 0.945f, 0.0f, 0.82809517, 0.87531735},
        {"22050 Hz caps r and q", 22050, 1.0f, 0.0f, fQuarter, 0.70710678},
        {"22050 Hz, resonance decides", 22050, 1.0f, 1.0f, fQuarter, 0.025482910},
        {"8000 Hz caps r", 8000, 1.0f, 0.0f, fQuarter, 0.70710678},
        // Controls outside 0..1 are held to it instead of producing NaN or negative damping.
        {"negative cutoff", 44100, -0.5f, 0.0f, f60, 0.87531735},
        {"NaN cutoff", 44100, kNaN, 0.0f, f60, 0.87531735},
        {"cutoff above 1", 44100, 3.0f, 0.0f, f12000, 0.87531735},
        {"resonance above 1", 44100, 0.5f, 2.0f, 0.18447993, 0.025482910},
        {"negative resonance", 44100, 0.5f, -1.0f, 0.18447993, 0.87531735},
        {"NaN resonance", 44100, 0.5f, kNaN, 0.18447993, 0.87531735},
        {"no sample rate", 0, 0.5f, 0.0f, fQuarter, 0.70710678},
        {"negative sample rate", -44100, 0.5f, 0.0f, fQuarter, 0.70710678},
    };
    for (const CoefficientCase& c : cases) {
        SCOPED_TRACE(c.what);
        SvfFilter filter;
        filter.setParams(c.cutoff, c.resonance, c.sampleRate);
        EXPECT_NEAR(filter.f(), c.f, 2e-7);
        EXPECT_NEAR(filter.q(), c.q, 2e-7);
    }
}

TEST(SvfFilterCoefficients, ConstructionUsesTheMiddleOfBothControls) {
    SvfFilter filter;
    EXPECT_NEAR(filter.f(), 0.18448, 1e-5);
    EXPECT_NEAR(filter.q(), 0.29757, 1e-5);
    EXPECT_EQ(filter.low(), 0.0f);
    EXPECT_EQ(filter.band(), 0.0f);
}

TEST(SvfFilterCoefficients, SampleRateChangeIsPickedUpWithUnchangedControls) {
    SvfFilter filter;
    filter.setParams(1.0f, 0.0f, 44100);
    EXPECT_NEAR(filter.f(), 0.82906235, 2e-7);
    filter.setParams(1.0f, 0.0f, 22050);
    EXPECT_NEAR(filter.f(), 1.41421356, 2e-7);
    EXPECT_NEAR(filter.q(), 0.70710678, 2e-7);
}

// Two samples of 4.0 traced by hand at full resonance. The first sample's band update sees the
// clamped zero state; the second's sees the stored band (over 1) unclamped in the notch and low
// updates and clamped to 1 in the band update.
TEST(SvfFilterProcessing, BandStateExceedsOneButEntersTheBandUpdateClamped) {
    SvfFilter lowPass;
    lowPass.setParams(0.5f, 1.0f, 44100);
    SvfFilter highPass;
    highPass.copyParams(lowPass);
    const double f = lowPass.f();
    const double q = lowPass.q();

    // Sample 1 from low = band = 0.
    const double band1 = f * 4.0;
    const double low2 = f * band1;
    const double band2 = band1 + f * (4.0 - q * band1 - low2);
    const float storedLow = static_cast<float>(low2);
    const float storedBand = static_cast<float>(band2);
    ASSERT_GT(storedBand, 1.0f);
    // Sample 2: the first pass's outputs.
    const double low1 = storedLow + f * storedBand;
    const double high1 = 4.0 - q * storedBand - low1;
    const double bandAfter = 1.0 + f * high1;
    const double lowAfter = low1 + f * bandAfter;
    const double highAfter = 4.0 - q * bandAfter - lowAfter;
    const double bandStored = (bandAfter > 1.0 ? 1.0 : bandAfter) + f * highAfter;

    float lowOut[2] = {4.0f, 4.0f};
    float highOut[2] = {4.0f, 4.0f};
    lowPass.processLowPass(lowOut, 2);
    highPass.processHighPass(highOut, 2);
    EXPECT_EQ(lowOut[0], 0.0f);
    EXPECT_EQ(highOut[0], 4.0f);
    EXPECT_EQ(lowOut[1], static_cast<float>(low1));
    EXPECT_EQ(highOut[1], static_cast<float>(high1));
    EXPECT_EQ(lowPass.low(), static_cast<float>(lowAfter));
    EXPECT_EQ(lowPass.band(), static_cast<float>(bandStored));
    EXPECT_GT(std::fabs(lowPass.band()), 1.0f);
}

TEST(SvfFilterProcessing, FullScaleInputAtFullResonanceStaysBounded) {
    SvfFilter filter;
    filter.setParams(0.3f, 1.0f, 44100);
    std::vector<float> square(44100);
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 200) % 2 ? 1.0f : -1.0f;
    filter.processLowPass(square.data(), static_cast<int32_t>(square.size()));
    float peak = 0.0f;
    for (float sample : square) {
        ASSERT_TRUE(std::isfinite(sample));
        peak = std::max(peak, std::fabs(sample));
    }
    EXPECT_GT(peak, 1.0f) << "the resonance rings above the input";
    EXPECT_LT(peak, 100.0f);
}

TEST(SvfFilterProcessing, ClearThenSilenceGivesSilence) {
    SvfFilter filter;
    filter.setParams(0.5f, 0.9f, 44100);
    std::vector<float> block(256, 0.7f);
    filter.processLowPass(block.data(), 256);
    ASSERT_NE(filter.low(), 0.0f);
    const float f = filter.f();
    filter.clear();
    EXPECT_EQ(filter.f(), f) << "clear keeps the coefficients";
    std::vector<float> silence(256, 0.0f);
    filter.processHighPass(silence.data(), 256);
    for (float sample : silence)
        ASSERT_EQ(sample, 0.0f);
}

// A 100 Hz sine and a 10 kHz sine through both taps at about 1 kHz: the low-pass keeps the low
// one and drops the high one, the high-pass the reverse. Levels are RMS over the last half.
TEST(SvfFilterProcessing, LowAndHighPassTapsSeparateFrequencies) {
    auto level = [](bool highPass, double hz) {
        SvfFilter filter;
        filter.setParams(0.36f, 0.0f, 44100); // 440 * 2^(20 / 12), about 1397 Hz
        std::vector<float> sine(8820);
        for (std::size_t i = 0; i < sine.size(); ++i)
            sine[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / 44100.0));
        if (highPass)
            filter.processHighPass(sine.data(), static_cast<int32_t>(sine.size()));
        else
            filter.processLowPass(sine.data(), static_cast<int32_t>(sine.size()));
        double sum = 0.0;
        for (std::size_t i = sine.size() / 2; i < sine.size(); ++i)
            sum += sine[i] * sine[i];
        return std::sqrt(sum / (sine.size() / 2)) * std::sqrt(2.0);
    };
    EXPECT_NEAR(level(false, 100.0), 1.0, 0.05);
    EXPECT_LT(level(false, 10000.0), 0.05);
    EXPECT_LT(level(true, 100.0), 0.02);
    EXPECT_NEAR(level(true, 10000.0), 1.0, 0.2);
}

// The pair runs both channels side by side; each channel, including one that runs away or
// meets a NaN while the other does not, gets exactly what its own filter alone gives.
TEST(SvfFilterProcessing, PairGivesExactlyWhatEachFilterGivesAlone) {
    enum class Signal { Noise, Square, LoudNoise, NaNBurst };
    const struct {
        const char* what;
        float cutoff, resonance;
        int32_t rate;
        Signal left, right;
    } cases[] = {
        {"noise", 0.7f, 0.8f, 44100, Signal::Noise, Signal::Noise},
        {"left runs away", 1.0f, 0.0f, 22050, Signal::Square, Signal::Noise},
        {"right runs away", 1.0f, 0.0f, 22050, Signal::Noise, Signal::Square},
        {"both run away", 1.0f, 0.0f, 22050, Signal::Square, Signal::Square},
        {"resonance 1, beyond the band clamp", 0.5f, 1.0f, 44100, Signal::LoudNoise, Signal::Noise},
        {"NaN on the left", 0.3f, 1.0f, 48000, Signal::NaNBurst, Signal::LoudNoise},
    };
    auto make = [](Signal signal, uint32_t seed) {
        Noise noise(seed);
        std::vector<float> samples(4000);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const float n = noise.next();
            switch (signal) {
            case Signal::Noise:
                samples[i] = n;
                break;
            case Signal::Square:
                samples[i] = (i / 2) % 2 ? 1.0f : -1.0f;
                break;
            case Signal::LoudNoise:
                samples[i] = 20.0f * n;
                break;
            case Signal::NaNBurst:
                samples[i] = i % 1000 == 100 ? std::nanf("") : n;
                break;
            }
        }
        return samples;
    };
    for (const auto& c : cases) {
        for (bool highPass : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (highPass ? ", high-pass" : ", low-pass"));
            SvfFilter aloneLeft, aloneRight, pairLeft, pairRight;
            for (SvfFilter* filter : {&aloneLeft, &aloneRight, &pairLeft, &pairRight})
                filter->setParams(c.cutoff, c.resonance, c.rate);
            std::vector<float> left = make(c.left, 7), right = make(c.right, 8);
            std::vector<float> aloneL = left, aloneR = right;
            const auto count = static_cast<int32_t>(left.size());
            if (highPass) {
                aloneLeft.processHighPass(aloneL.data(), count);
                aloneRight.processHighPass(aloneR.data(), count);
                SvfFilter::processHighPassPair(pairLeft, pairRight, left.data(), right.data(),
                                               count);
            } else {
                aloneLeft.processLowPass(aloneL.data(), count);
                aloneRight.processLowPass(aloneR.data(), count);
                SvfFilter::processLowPassPair(pairLeft, pairRight, left.data(), right.data(),
                                              count);
            }
            // Compared as bits: a NaN would never equal itself, and -0 must stay -0.
            auto bits = [](const std::vector<float>& samples) {
                std::vector<uint32_t> words(samples.size());
                std::memcpy(words.data(), samples.data(), samples.size() * sizeof(float));
                return words;
            };
            EXPECT_EQ(bits(left), bits(aloneL));
            EXPECT_EQ(bits(right), bits(aloneR));
            EXPECT_EQ(pairLeft.band(), aloneLeft.band());
            EXPECT_EQ(pairLeft.low(), aloneLeft.low());
            EXPECT_EQ(pairRight.band(), aloneRight.band());
            EXPECT_EQ(pairRight.low(), aloneRight.low());
        }
    }
}

} // namespace

namespace {

// The two passes of the header's recurrence without any guard, as the reference for signals
// the filter renders finite and stable.
std::vector<float> unguardedLowPass(const SvfFilter& coefficients, std::vector<float> samples) {
    const double f = coefficients.f();
    const double q = coefficients.q();
    auto clamp = [](double v) { return v > 1.0 ? 1.0 : (v <= -1.0 ? -1.0 : v); };
    float low = 0.0f, band = 0.0f;
    for (float& sample : samples) {
        const double x = sample;
        const double low1 = low + f * band;
        const double band1 = clamp(band) + f * (x - q * band - low1);
        const double low2 = low1 + f * band1;
        const double band2 = clamp(band1) + f * (x - q * band1 - low2);
        low = float(low2);
        band = float(band2);
        sample = float(low1);
    }
    return samples;
}

} // namespace

// Loud but stable signals (states up to about 70 and 200) are filtered exactly as the
// recurrence gives them; nothing is zeroed on their way.
TEST(SvfFilterProcessing, LoudStableSignalsRenderAsTheRecurrenceGivesThem) {
    std::vector<float> dc(44100, 70.0f);
    std::vector<float> tone(44100);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(100.0 * std::sin(2.0 * std::numbers::pi * 40.0 * double(i) / 44100.0));
    for (const std::vector<float>* input : {&dc, &tone}) {
        for (const float cutoff : {0.0f, 0.5f, 0.9f}) {
            for (const float resonance : {0.0f, 0.5f, 1.0f}) {
                SvfFilter filter;
                filter.setParams(cutoff, resonance, 44100);
                std::vector<float> samples = *input;
                filter.processLowPass(samples.data(), int32_t(samples.size()));
                const std::vector<float> expected = unguardedLowPass(filter, *input);
                ASSERT_TRUE(std::isfinite(expected.back()));
                EXPECT_EQ(samples, expected) << "cutoff " << cutoff << ", resonance " << resonance
                                             << (input == &dc ? ", DC" : ", 40 Hz");
            }
        }
    }
}

// A runaway is caught before it is no longer finite: at 22050 Hz with the cutoff fully open the
// recurrence grows without bound on a full-scale square wave; the filter starts again from
// silence instead and stays within its limit.
TEST(SvfFilterProcessing, ARunawayStartsAgainFromSilence) {
    SvfFilter filter;
    filter.setParams(1.0f, 0.0f, 22050);
    std::vector<float> square(22050);
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 2) % 2 ? 1.0f : -1.0f;
    const std::vector<float> unguarded = unguardedLowPass(filter, square);
    ASSERT_FALSE(std::isfinite(unguarded.back())) << "the scene does not run away";
    filter.processLowPass(square.data(), int32_t(square.size()));
    int restarts = 0;
    for (float sample : square) {
        ASSERT_TRUE(std::isfinite(sample));
        EXPECT_LT(std::fabs(sample), 4.0 * SvfFilter::kRunawayLimit);
        restarts += sample == 0.0f;
    }
    EXPECT_GT(restarts, 0);
    EXPECT_LE(std::fabs(filter.low()), SvfFilter::kRunawayLimit);
}

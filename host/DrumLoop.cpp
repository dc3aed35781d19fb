// SPDX-License-Identifier: MIT
#include "host/DrumLoop.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr int kStepsPerBar = 16;
// One bar of sixteenths: 'K' kick, 'S' snare, 'h' closed hat, 'o' open hat.
constexpr const char* kPattern[] = {"K-h-S-h-K-hKS-ho", "K-h-S-hKK-h-S-oh"};

// A small linear congruential generator: the same noise on every machine.
class Noise {
public:
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    uint32_t state = 0x4B535441u;
};

// Adds one drum hit at `start` to both channels (the hats a little to the right).
void addHit(StereoAudio& audio, std::size_t start, char drum, int sampleRate, Noise& noise) {
    const double rate = sampleRate;
    const std::size_t length = static_cast<std::size_t>(rate * (drum == 'o' ? 0.25 : 0.35));
    double phase = 0.0;
    double highPassed = 0.0;
    float previousNoise = 0.0f;
    for (std::size_t i = 0; i < length && start + i < audio.frames(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double sample = 0.0;
        double pan = 0.5;
        switch (drum) {
        case 'K': {
            // A sine falling from 150 Hz to 50 Hz, with a click at the start.
            const double frequency = 50.0 + 100.0 * std::exp(-t * 30.0);
            phase += 2.0 * std::numbers::pi * frequency / rate;
            sample = 0.9 * std::sin(phase) * std::exp(-t * 7.0) + 0.2 * std::exp(-t * 400.0);
            break;
        }
        case 'S': {
            phase += 2.0 * std::numbers::pi * 190.0 / rate;
            sample = 0.35 * std::sin(phase) * std::exp(-t * 25.0) +
                     0.45 * noise.next() * std::exp(-t * 18.0);
            pan = 0.45;
            break;
        }
        default: {
            // Hats: noise through a first-difference high-pass, short (closed) or long (open).
            const float white = noise.next();
            highPassed = 0.6 * highPassed + (white - previousNoise);
            previousNoise = white;
            sample = 0.18 * highPassed * std::exp(-t * (drum == 'o' ? 12.0 : 60.0));
            pan = 0.65;
            break;
        }
        }
        audio.left[start + i] += static_cast<float>(sample * (1.0 - pan));
        audio.right[start + i] += static_cast<float>(sample * pan);
    }
}

} // namespace

StereoAudio synthesizeDrumLoop(int sampleRate, double bpm, int bars) {
    const double samplesPerStep = sampleRate * 60.0 / bpm / 4.0;
    StereoAudio audio;
    audio.resize(static_cast<std::size_t>(std::llround(samplesPerStep * kStepsPerBar * bars)));
    Noise noise;
    for (int bar = 0; bar < bars; ++bar) {
        const char* pattern = kPattern[bar % 2];
        for (int step = 0; step < kStepsPerBar; ++step) {
            const std::size_t start = static_cast<std::size_t>(
                std::llround(samplesPerStep * (bar * kStepsPerBar + step)));
            const char drum = pattern[step];
            if (drum != '-')
                addHit(audio, start, drum, sampleRate, noise);
            // A closed hat under every eighth that has no other hat.
            if (step % 2 == 0 && drum != 'h' && drum != 'o')
                addHit(audio, start, 'h', sampleRate, noise);
        }
    }
    return audio;
}

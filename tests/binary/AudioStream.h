// SPDX-License-Identifier: MIT
// Test support: feeds a known stereo signal through a plug-in instance block by block and keeps
// what comes out, so a test can tell dry samples from repeated ones.
#pragma once

#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

constexpr int32_t kBlock = 512;

// A signal without repeats over the capture length, different on each channel.
inline float inputAt(int64_t t, int channel) {
    const float value = static_cast<float>((t * 7919) % 10007) / 10007.0f - 0.5f;
    return channel == 0 ? value : -0.5f * value;
}

// Feeds blocks of the test signal through an instance and keeps everything it outputs.
class Stream {
public:
    explicit Stream(PluginHost& host) : host(host) {}

    // Processes one block; events are sent just before it, as a host does.
    void block(int32_t count, const std::vector<VstMidiEvent>& midi = {}, bool inPlace = false) {
        send(midi);
        std::vector<float> inL(count), inR(count), outL(count, 9.0f), outR(count, 9.0f);
        for (int32_t i = 0; i < count; ++i) {
            inL[i] = inputAt(time + i, 0);
            inR[i] = inputAt(time + i, 1);
        }
        float* inputs[2] = {inL.data(), inR.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        host.processReplacing(inputs, inPlace ? inputs : outputs, count);
        const std::vector<float>& left = inPlace ? inL : outL;
        const std::vector<float>& right = inPlace ? inR : outR;
        outputLeft.insert(outputLeft.end(), left.begin(), left.end());
        outputRight.insert(outputRight.end(), right.begin(), right.end());
        time += count;
    }

    void blocks(int n) {
        for (int i = 0; i < n; ++i)
            block(kBlock);
    }

    void send(const std::vector<VstMidiEvent>& midi) {
        if (!midi.empty()) {
            EXPECT_EQ(host.sendEvents(midi), 1);
        }
    }

    // The first sample in [from, to) whose output is not the input delayed by `delay`
    // (0: dry), or -1 when every sample matches.
    int64_t firstMismatch(int64_t from, int64_t to, int64_t delay) const {
        for (int64_t t = from; t < to && t < time; ++t) {
            if (outputLeft[t] != inputAt(t - delay, 0) || outputRight[t] != inputAt(t - delay, 1))
                return t;
        }
        return -1;
    }

    int64_t time = 0;
    std::vector<float> outputLeft, outputRight;

private:
    PluginHost& host;
};

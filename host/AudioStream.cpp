// SPDX-License-Identifier: MIT
#include "host/AudioStream.h"

#include <algorithm>

std::size_t MemorySource::read(float* left, float* right, std::size_t frames) {
    const std::size_t count = std::min(frames, audio.frames() - position);
    const auto start = static_cast<std::ptrdiff_t>(position);
    std::copy_n(audio.left.begin() + start, count, left);
    std::copy_n(audio.right.begin() + start, count, right);
    position += count;
    return count;
}

void MemorySink::write(const float* left, const float* right, std::size_t frames) {
    audio.left.insert(audio.left.end(), left, left + frames);
    audio.right.insert(audio.right.end(), right, right + frames);
}

// Process-wide values shared by every instance in the module: the sample rate and tempo the
// shell takes from the host and the engine reads at each render. Relaxed atomics: single
// 32-bit loads and stores, without a data race between the host's threads.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> gSampleRate; // Hz, initially 44100
extern std::atomic<float> gTempo;        // beats per minute, initially 120

static_assert(std::atomic<int32_t>::is_always_lock_free);
static_assert(std::atomic<float>::is_always_lock_free);

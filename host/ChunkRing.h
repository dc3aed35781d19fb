// SPDX-License-Identifier: MIT
// A ring of stereo chunks, all allocated up front, handed in order from one thread (the
// producer) to another (the consumer). The producer fills the next free chunk and publishes it;
// the consumer takes the oldest published chunk and releases it when done with it. A side
// waits while the ring is full (producer) or empty (consumer). close() ends the stream after
// the chunks already published; stop() ends it at once for both sides, whatever is in the ring.
#pragma once

#include "host/AudioStream.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

class ChunkRing {
public:
    struct Chunk {
        StereoAudio audio;
        std::size_t frames = 0;
    };

    ChunkRing(std::size_t chunkCount, std::size_t framesPerChunk);

    // Producer: the chunk to fill next; nullptr once stopped.
    Chunk* nextFree();
    // Producer: the chunk nextFree gave is filled.
    void publish();
    // Producer: nothing follows the chunks published.
    void close();

    // Consumer: the oldest published chunk; nullptr once stopped, or closed and all released.
    const Chunk* nextFilled();
    // Consumer: the chunk nextFilled gave may be filled again.
    void release();

    void stop();

private:
    std::vector<Chunk> chunks;
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t published = 0;
    std::size_t released = 0;
    bool closed = false;
    bool stopped = false;
};

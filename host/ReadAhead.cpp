// SPDX-License-Identifier: MIT
#include "host/ReadAhead.h"

namespace {

// Chunks read ahead: enough to ride out a slow read, few enough to stay small.
constexpr std::size_t kChunksAhead = 4;

std::size_t readFully(AudioSource& source, StereoAudio& chunk, std::size_t frames) {
    std::size_t filled = 0;
    while (filled < frames) {
        const std::size_t got =
            source.read(chunk.left.data() + filled, chunk.right.data() + filled, frames - filled);
        if (got == 0)
            break;
        filled += got;
    }
    return filled;
}

} // namespace

ReadAhead::ReadAhead(AudioSource& source, std::size_t chunkFrames)
    : source(source), chunkFrames(chunkFrames), ring(kChunksAhead, chunkFrames),
      reader([this] { readAll(); }) {}

ReadAhead::~ReadAhead() {
    ring.stop();
    reader.join();
}

void ReadAhead::readAll() {
    try {
        for (ChunkRing::Chunk* chunk; (chunk = ring.nextFree()) != nullptr;) {
            chunk->frames = readFully(source, chunk->audio, chunkFrames);
            if (chunk->frames == 0)
                break;
            ring.publish();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    ring.close();
}

const ChunkRing::Chunk* ReadAhead::next() {
    const ChunkRing::Chunk* chunk = ring.nextFilled();
    if (!chunk && failure)
        std::rethrow_exception(failure);
    return chunk;
}

void ReadAhead::release() {
    ring.release();
}

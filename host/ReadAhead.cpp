// SPDX-License-Identifier: MIT
#include "host/ReadAhead.h"

#include "host/InterruptCleanup.h"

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

ReadAhead::ReadAhead(AudioSource& source, std::size_t chunkFrames, bool ownThread)
    : source(source), chunkFrames(chunkFrames), ring(kChunksAhead, chunkFrames) {
    if (ownThread) {
        const interrupt_cleanup::WorkerSignalMask mask;
        reader = std::thread([this] { readAll(); });
    }
}

ReadAhead::~ReadAhead() {
    ring.stop();
    if (reader.joinable())
        reader.join();
}

bool ReadAhead::readChunk() {
    ChunkRing::Chunk* chunk = ring.nextFree();
    if (!chunk)
        return false;
    chunk->frames = readFully(source, chunk->audio, chunkFrames);
    if (chunk->frames == 0)
        return false;
    ring.publish();
    return true;
}

void ReadAhead::readAll() {
    try {
        while (readChunk()) {
        }
    } catch (...) {
        failure = std::current_exception();
    }
    ring.close();
}

const ChunkRing::Chunk* ReadAhead::next() {
    if (!reader.joinable())
        return readChunk() ? ring.nextFilled() : nullptr;
    const ChunkRing::Chunk* chunk = ring.nextFilled();
    if (!chunk && failure)
        std::rethrow_exception(failure);
    return chunk;
}

void ReadAhead::release() {
    ring.release();
}

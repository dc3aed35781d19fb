// SPDX-License-Identifier: MIT
#include "host/ChunkRing.h"

ChunkRing::ChunkRing(std::size_t chunkCount, std::size_t framesPerChunk) : chunks(chunkCount) {
    for (Chunk& chunk : chunks)
        chunk.audio.resize(framesPerChunk);
}

ChunkRing::Chunk* ChunkRing::nextFree() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return stopped || published - released < chunks.size(); });
    return stopped ? nullptr : &chunks[published % chunks.size()];
}

void ChunkRing::publish() {
    {
        const std::lock_guard lock(mutex);
        ++published;
    }
    changed.notify_all();
}

void ChunkRing::close() {
    {
        const std::lock_guard lock(mutex);
        closed = true;
    }
    changed.notify_all();
}

const ChunkRing::Chunk* ChunkRing::nextFilled() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return stopped || closed || released < published; });
    if (stopped || released == published)
        return nullptr;
    return &chunks[released % chunks.size()];
}

void ChunkRing::release() {
    {
        const std::lock_guard lock(mutex);
        ++released;
    }
    changed.notify_all();
}

void ChunkRing::stop() {
    {
        const std::lock_guard lock(mutex);
        stopped = true;
    }
    changed.notify_all();
}

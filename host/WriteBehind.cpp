// SPDX-License-Identifier: MIT
#include "host/WriteBehind.h"

#include "host/InterruptCleanup.h"

namespace {

// Chunks waiting to be written: enough to ride out a slow write, few enough to stay small.
constexpr std::size_t kChunksBehind = 4;

} // namespace

WriteBehind::WriteBehind(AudioSink& sink, std::size_t chunkFrames, bool ownThread)
    : sink(sink), ring(kChunksBehind, chunkFrames) {
    if (ownThread) {
        const interrupt_cleanup::WorkerSignalMask mask;
        writer = std::thread([this] { writeAll(); });
    }
}

WriteBehind::~WriteBehind() {
    ring.stop();
    if (writer.joinable())
        writer.join();
}

void WriteBehind::writeChunk(const ChunkRing::Chunk& chunk) {
    sink.write(chunk.audio.left.data(), chunk.audio.right.data(), chunk.frames);
    ring.release();
}

void WriteBehind::writeAll() {
    try {
        for (const ChunkRing::Chunk* chunk; (chunk = ring.nextFilled()) != nullptr;)
            writeChunk(*chunk);
    } catch (...) {
        failure = std::current_exception();
        ring.stop();
    }
}

ChunkRing::Chunk& WriteBehind::next() {
    ChunkRing::Chunk* chunk = ring.nextFree();
    // The ring stops early only when the sink failed.
    if (!chunk)
        std::rethrow_exception(failure);
    return *chunk;
}

void WriteBehind::publish() {
    ring.publish();
    if (!writer.joinable())
        writeChunk(*ring.nextFilled());
}

void WriteBehind::finish() {
    ring.close();
    if (writer.joinable())
        writer.join();
    if (failure)
        std::rethrow_exception(failure);
}

// SPDX-License-Identifier: MIT
// The writing side of a render: the renderer fills chunks of a ring and a thread of its own
// hands them to the sink in order, so that encoding and writing run while the plug-in plays.
// The first error of the sink stops the writing; the renderer meets it at its next chunk or at
// finish(). Without a thread of its own, it writes each chunk on the caller's thread as it is
// handed over.
#pragma once

#include "host/AudioStream.h"
#include "host/ChunkRing.h"

#include <cstddef>
#include <exception>
#include <thread>

class WriteBehind {
public:
    WriteBehind(AudioSink& sink, std::size_t chunkFrames, bool ownThread);
    // Stops the thread once its write in progress returns; chunks not yet written are dropped.
    ~WriteBehind();

    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // A chunk to fill, waiting while every chunk is still to be written. Rethrows what the sink
    // threw for an earlier chunk.
    ChunkRing::Chunk& next();
    // Hands the chunk next gave, with its frames set, to the sink.
    void publish();
    // Waits until every chunk handed over is written; rethrows what the sink threw.
    void finish();

private:
    void writeChunk(const ChunkRing::Chunk& chunk);
    void writeAll();

    AudioSink& sink;
    ChunkRing ring;
    std::exception_ptr failure;
    // Last, so that it starts when everything it uses is made.
    std::thread writer;
};

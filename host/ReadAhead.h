// SPDX-License-Identifier: MIT
// The reading side of a render: a thread of its own reads the source into a ring of chunks a few
// chunks ahead of the renderer, so that decoding runs while the plug-in plays. Each chunk is as
// full as the source can make it (a pipe may deliver less than asked before its end); the source
// is read until it gives nothing more. Without a thread of its own, it reads one chunk on the
// caller's thread when asked.
#pragma once

#include "host/AudioStream.h"
#include "host/ChunkRing.h"

#include <cstddef>
#include <exception>
#include <thread>

class ReadAhead {
public:
    ReadAhead(AudioSource& source, std::size_t chunkFrames, bool ownThread);
    // Stops the thread once its read in progress returns.
    ~ReadAhead();

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The source's next chunk, in order, waiting for it; nullptr at the end. Rethrows what the
    // source threw. Each chunk is released before the next is asked for.
    const ChunkRing::Chunk* next();
    // The chunk next gave is used up.
    void release();

private:
    // Fills and publishes the next chunk; false at the source's end or once stopped.
    bool readChunk();
    void readAll();

    AudioSource& source;
    std::size_t chunkFrames;
    ChunkRing ring;
    std::exception_ptr failure;
    // Last, so that it starts when everything it uses is made.
    std::thread reader;
};

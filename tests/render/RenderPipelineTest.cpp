// SPDX-License-Identifier: MIT
// The render's reading and writing sides, on threads of their own and on the caller's: audio
// comes through whole and in order whatever the sizes of the reads, an error on either side
// reaches the renderer with its message, and a render abandoned midway stops both threads.
#include "host/ReadAhead.h"
#include "host/RenderError.h"
#include "host/WriteBehind.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

constexpr std::size_t kChunkFrames = 4096;

// Frame n holds n on the left and -n on the right; each read delivers at most `most` frames,
// as a pipe may. Endless unless given a length; throws after `failAfter` frames when given.
class CountingSource : public AudioSource {
public:
    CountingSource(std::size_t length, std::size_t most, std::size_t failAfter = 0)
        : length(length), most(most), failAfter(failAfter) {}

    std::size_t read(float* left, float* right, std::size_t frames) override {
        if (failAfter > 0 && position >= failAfter)
            throw RenderError("cannot read the source: input/output error");
        const std::size_t count = std::min({frames, most, length - position});
        for (std::size_t i = 0; i < count; ++i, ++position) {
            left[i] = static_cast<float>(position);
            right[i] = -static_cast<float>(position);
        }
        return count;
    }
    std::optional<std::size_t> expectedFrames() const override { return length; }
    std::size_t framesRead() const { return position; }

private:
    std::size_t length;
    std::size_t most;
    std::size_t failAfter;
    std::size_t position = 0;
};

// Keeps what it is given; fails at its write number `failAt` (from 1) when given, and takes
// `delay` for each write.
class RecordingSink : public AudioSink {
public:
    explicit RecordingSink(std::size_t failAt = 0, std::chrono::milliseconds delay = {})
        : failAt(failAt), delay(delay) {}

    void write(const float* left, const float* right, std::size_t frames) override {
        std::this_thread::sleep_for(delay);
        if (++writes == failAt)
            throw RenderError("cannot write out.wav: no space left on device");
        audio.left.insert(audio.left.end(), left, left + frames);
        audio.right.insert(audio.right.end(), right, right + frames);
    }

    StereoAudio audio;
    std::size_t writes = 0;

private:
    std::size_t failAt;
    std::chrono::milliseconds delay;
};

// Every frame of the source, chunk by chunk through ReadAhead.
StereoAudio readAll(AudioSource& source, bool ownThread,
                    std::vector<std::size_t>* chunkSizes = nullptr) {
    ReadAhead reading(source, kChunkFrames, ownThread);
    StereoAudio all;
    while (const ChunkRing::Chunk* chunk = reading.next()) {
        all.left.insert(all.left.end(), chunk->audio.left.begin(),
                        chunk->audio.left.begin() + static_cast<std::ptrdiff_t>(chunk->frames));
        all.right.insert(all.right.end(), chunk->audio.right.begin(),
                         chunk->audio.right.begin() + static_cast<std::ptrdiff_t>(chunk->frames));
        if (chunkSizes)
            chunkSizes->push_back(chunk->frames);
        reading.release();
    }
    return all;
}

bool isCount(const StereoAudio& audio, std::size_t length) {
    if (audio.left.size() != length || audio.right.size() != length)
        return false;
    for (std::size_t n = 0; n < length; ++n)
        if (audio.left[n] != static_cast<float>(n) || audio.right[n] != -static_cast<float>(n))
            return false;
    return true;
}

// Hands `chunks` chunks of the count to the sink through WriteBehind, then finishes.
void writeCount(AudioSink& sink, std::size_t chunks, bool ownThread) {
    WriteBehind writing(sink, kChunkFrames, ownThread);
    for (std::size_t c = 0; c < chunks; ++c) {
        ChunkRing::Chunk& chunk = writing.next();
        for (std::size_t i = 0; i < kChunkFrames; ++i) {
            chunk.audio.left[i] = static_cast<float>(c * kChunkFrames + i);
            chunk.audio.right[i] = -static_cast<float>(c * kChunkFrames + i);
        }
        chunk.frames = kChunkFrames;
        writing.publish();
    }
    writing.finish();
}

TEST(RenderPipeline, ReadingDeliversEverySampleInOrderInFullChunks) {
    const struct {
        std::size_t length;
        std::size_t most;
    } cases[] = {{0, 4096}, {1, 4096}, {4096, 4096}, {50000, 4096}, {50000, 1000}, {50000, 1}};
    for (const bool ownThread : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.length << " frames, reads of at most " << c.most
                                            << (ownThread ? ", own thread" : ", caller's"));
            CountingSource source(c.length, c.most);
            std::vector<std::size_t> sizes;
            EXPECT_TRUE(isCount(readAll(source, ownThread, &sizes), c.length));
            // Every chunk but the last is full, however short the reads.
            for (std::size_t i = 0; i + 1 < sizes.size(); ++i)
                EXPECT_EQ(sizes[i], kChunkFrames) << "chunk " << i;
        }
}

TEST(RenderPipeline, WritingHandsEveryChunkToTheSinkInOrder) {
    for (const bool ownThread : {true, false})
        for (const auto delay : {std::chrono::milliseconds(0), std::chrono::milliseconds(2)}) {
            RecordingSink sink(0, delay);
            writeCount(sink, 40, ownThread);
            EXPECT_TRUE(isCount(sink.audio, 40 * kChunkFrames))
                << delay.count() << " ms a write" << (ownThread ? ", own thread" : ", caller's");
        }
}

TEST(RenderPipeline, AFailureOnEitherSideReachesTheRendererWithItsMessage) {
    for (const bool ownThread : {true, false}) {
        SCOPED_TRACE(ownThread ? "own threads" : "the caller's thread");
        CountingSource failing(1000000, kChunkFrames, 10 * kChunkFrames);
        try {
            readAll(failing, ownThread);
            ADD_FAILURE() << "the source's failure was not passed on";
        } catch (const RenderError& error) {
            EXPECT_STREQ(error.what(), "cannot read the source: input/output error");
        }
        RecordingSink full(3);
        try {
            writeCount(full, 40, ownThread);
            ADD_FAILURE() << "the sink's failure was not passed on";
        } catch (const RenderError& error) {
            EXPECT_STREQ(error.what(), "cannot write out.wav: no space left on device");
        }
        // Nothing is written after the failure.
        EXPECT_EQ(full.writes, 3u);
        EXPECT_TRUE(isCount(full.audio, 2 * kChunkFrames));
    }
}

// A sink whose writes wait until it is opened; it tells when the first one began.
class GatedSink : public AudioSink {
public:
    void write(const float*, const float*, std::size_t) override {
        if (writes == 0)
            began.set_value();
        gate.wait();
        ++writes;
    }
    std::promise<void> began;
    std::shared_future<void> gate;
    std::size_t writes = 0;
};

// A render that ends early (an error of its own) must not wait for an endless source or drain a
// stalled sink: both threads stop once their call in progress returns, and the source was read
// only a few chunks ahead.
TEST(RenderPipeline, ARenderAbandonedMidwayStopsBothThreads) {
    CountingSource endless(static_cast<std::size_t>(-1), kChunkFrames);
    std::promise<void> opening;
    GatedSink stalled;
    stalled.gate = opening.get_future().share();
    std::thread opener;
    {
        ReadAhead reading(endless, kChunkFrames, true);
        WriteBehind writing(stalled, kChunkFrames, true);
        for (int c = 0; c < 3; ++c) {
            ASSERT_NE(reading.next(), nullptr);
            reading.release();
            writing.next().frames = kChunkFrames;
            writing.publish();
        }
        stalled.began.get_future().wait();
        // Opened while the render is being abandoned.
        opener = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            opening.set_value();
        });
    }
    opener.join();
    EXPECT_EQ(stalled.writes, 1u);
    EXPECT_LE(endless.framesRead(), 16 * kChunkFrames);
}

} // namespace

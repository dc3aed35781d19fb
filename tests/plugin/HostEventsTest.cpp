// SPDX-License-Identifier: MIT
// The one event path: no event dropped or reordered however many come in a block or at one
// sample, wildcard note-offs, events waiting for the next block, blocks without audio or input.
#include "tests/plugin/LayoutInstance.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kFrames = 512;
constexpr int32_t kCutoff = 4;

class HostEventsTest : public LayoutInstanceTest {
protected:
    void SetUp() override {
        plugin->activate(44100.0, kFrames);
        for (int b = 0; b < 100; ++b) // more than a second recorded
            block({});
    }

    // One block of a test signal with the events in it; answers the left output.
    std::vector<float> block(const std::vector<HostEvent>& events) {
        std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
        for (int32_t i = 0; i < kFrames; ++i) {
            inL[std::size_t(i)] = float((time + i) % 1000) / 1000.0f - 0.5f;
            inR[std::size_t(i)] = -inL[std::size_t(i)];
        }
        const float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        plugin->beginBlock(in, out, kFrames, 120.0);
        for (const HostEvent& event : events)
            EXPECT_TRUE(plugin->events().add(event));
        plugin->endBlock();
        time += kFrames;
        dry = inL == outL;
        return outL;
    }

    const RepeatEngine& engine() const { return plugin->core().engine(); }

    int64_t time = 0;
    bool dry = true;
};

TEST_F(HostEventsTest, NoEventIsDroppedHoweverManyComeInABlock) {
    for (int32_t count : {127, 128, 129, 200, 1000}) {
        std::vector<HostEvent> events;
        for (int32_t i = 0; i < count; ++i)
            events.push_back(HostEvent::parameter(i * kFrames / count, kCutoff, float(i) / count));
        events.push_back(HostEvent::parameter(kFrames - 1, kCutoff, 1.0f));
        block(events);
        EXPECT_EQ(plugin->core().parameter(kCutoff), 1.0f) << count << " points";
    }
}

TEST_F(HostEventsTest, NotesBeyondTheQueueAtOneSamplePlayInOrder) {
    // 300 notes struck at one sample, then released at another: every note-off finds its note.
    std::vector<HostEvent> events;
    for (int k = 0; k < 300; ++k)
        events.push_back(HostEvent::noteOn(10, k % 16, 50, 1.0));
    block(events);
    EXPECT_EQ(engine().heldNotes(), 300);
    EXPECT_FALSE(dry);
    events.clear();
    for (int k = 0; k < 300; ++k)
        events.push_back(HostEvent::noteOff(20, k % 16, 50));
    block(events);
    EXPECT_EQ(engine().heldNotes(), 0);
    block({});
    EXPECT_TRUE(dry) << "the repeat ended";
}

TEST_F(HostEventsTest, AWildcardNoteOffReleasesEveryMatchingNote) {
    const struct {
        int channel;
        int key;
        int32_t heldAfter;
    } cases[] = {{-1, -1, 0}, {-1, 50, 1}, {2, -1, 1}, {3, -1, 3}};
    for (const auto& c : cases) {
        block({HostEvent::noteOn(0, 2, 50, 1.0), HostEvent::noteOn(1, 2, 50, 1.0),
               HostEvent::noteOn(2, 5, 51, 1.0)});
        ASSERT_EQ(engine().heldNotes(), 3);
        block({HostEvent::noteOff(0, c.channel, c.key)});
        EXPECT_EQ(engine().heldNotes(), c.heldAfter) << c.channel << " " << c.key;
        block({HostEvent::allNotesOff(0)});
    }
}

TEST_F(HostEventsTest, EventsBeforeABlockWaitForItAndPlayAtTheirSample) {
    for (int32_t i = 0; i < 300; ++i)
        ASSERT_TRUE(plugin->events().add(HostEvent::parameter(i, kCutoff, 0.5f)));
    ASSERT_TRUE(plugin->events().add(HostEvent::noteOn(kFrames + 88, 0, 50, 1.0)));
    block({});
    EXPECT_TRUE(dry) << "the note is due in the next block";
    EXPECT_EQ(plugin->core().parameter(kCutoff), 0.5f);
    block({});
    EXPECT_EQ(engine().heldNotes(), 1);
    EXPECT_FALSE(dry) << "the note repeats from 88 samples in";
}

TEST_F(HostEventsTest, BlocksWithoutAudioOrInput) {
    // No outputs: the events play at once.
    plugin->beginBlock(nullptr, nullptr, 0, 120.0);
    plugin->events().add(HostEvent::parameter(0, kCutoff, 0.25f));
    plugin->events().add(HostEvent::noteOn(0, 0, 50, 1.0));
    plugin->endBlock();
    EXPECT_EQ(plugin->core().parameter(kCutoff), 0.25f);
    EXPECT_EQ(engine().heldNotes(), 1);
    block({HostEvent::allNotesOff(0)});

    // No inputs: silence is heard, whatever the outputs held.
    std::vector<float> left(kFrames, 0.5f), right(kFrames, 0.5f);
    float* out[2] = {left.data(), right.data()};
    plugin->beginBlock(nullptr, out, kFrames, 120.0);
    plugin->endBlock();
    EXPECT_EQ(left, std::vector<float>(kFrames, 0.0f));
    EXPECT_EQ(right, std::vector<float>(kFrames, 0.0f));
}

TEST_F(HostEventsTest, TheTailIsEndlessWhileARepeatSounds) {
    EXPECT_EQ(plugin->tail(), 0u);
    plugin->takeNotices();
    block({HostEvent::noteOn(0, 0, 50, 1.0)});
    EXPECT_EQ(plugin->tail(), PluginInstance::kInfiniteTail);
    EXPECT_EQ(plugin->takeNotices() & kNoticeTailChanged, kNoticeTailChanged);
    block({});
    EXPECT_EQ(plugin->takeNotices() & kNoticeTailChanged, 0u) << "told once";
    block({HostEvent::noteOff(0, 0, 50)});
    EXPECT_EQ(plugin->tail(), 0u);
    EXPECT_EQ(plugin->takeNotices() & kNoticeTailChanged, kNoticeTailChanged);
}

} // namespace

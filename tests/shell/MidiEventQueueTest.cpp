// SPDX-License-Identifier: MIT
// The event queue and the block cutting, against an engine that records what it is asked, fed
// from host event lists as the VST 2 plug-in feeds it.
#include "core/MidiEventQueue.h"
#include "formats/vst2/VstEventList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Logs every call; render also checks that the positions advance through the block.
struct RecordingEngine {
    std::vector<std::string> calls;
    const float* expectedLeft = nullptr;

    void render(int32_t count, const float* inputLeft, const float*, float* left, float*) {
        EXPECT_EQ(inputLeft, left) << "the test renders in place";
        EXPECT_EQ(left, expectedLeft) << "slices follow each other without gap or overlap";
        expectedLeft = left + count;
        calls.push_back("render " + std::to_string(count));
    }
    void noteOn(int32_t note) { calls.push_back("noteOn " + std::to_string(note)); }
    void noteOff() { calls.push_back("noteOff"); }
    void reset() { calls.push_back("reset"); }
    void setParameter(int32_t index, float value) {
        calls.push_back("parameter " + std::to_string(index) + " " + std::to_string(value));
    }
};

struct Midi {
    int32_t offset;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

VstMidiEvent midiEvent(const Midi& m) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.deltaFrames = m.offset;
    event.midiData[0] = static_cast<char>(m.status);
    event.midiData[1] = static_cast<char>(m.data1);
    event.midiData[2] = static_cast<char>(m.data2);
    return event;
}

class MidiEventQueueTest : public ::testing::Test {
protected:
    void queue(const std::vector<Midi>& midi) {
        std::vector<VstMidiEvent> events;
        for (const Midi& m : midi)
            events.push_back(midiEvent(m));
        std::vector<VstEvent*> pointers;
        for (VstMidiEvent& e : events)
            pointers.push_back(reinterpret_cast<VstEvent*>(&e));
        queueList(pointers);
    }

    void queueList(const std::vector<VstEvent*>& pointers) {
        // A VstEvents header followed by as many pointers as the list needs.
        std::vector<void*> storage(2 + pointers.size());
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<int32_t>(pointers.size());
        VstEvent** entries = list->events;
        for (std::size_t i = 0; i < pointers.size(); ++i)
            entries[i] = pointers[i];
        forEachMidiEvent(*list,
                         [this](int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
                             events.queueMidi(offset, status, data1, data2);
                         });
    }

    std::vector<std::string> block(int32_t count) {
        engine.calls.clear();
        samples.assign(static_cast<std::size_t>(std::max(count, 0)) + 1, 0.0f);
        right.assign(samples.size(), 0.0f);
        engine.expectedLeft = samples.data();
        events.renderBlock(engine, samples.data(), right.data(), samples.data(), right.data(),
                           count);
        return engine.calls;
    }

    using Calls = std::vector<std::string>;
    MidiEventQueue events;
    RecordingEngine engine;
    std::vector<float> samples, right;
};

TEST_F(MidiEventQueueTest, BlocksAreCutAtEventsIntoSlicesOfAtMost256) {
    const struct {
        const char* what;
        std::vector<Midi> midi;
        int32_t count;
        Calls calls;
    } cases[] = {
        {"no events", {}, 1000, {"render 256", "render 256", "render 256", "render 232"}},
        {"note at 300",
         {{300, 0x90, 50, 100}},
         512,
         {"render 256", "render 44", "noteOn 50", "render 212"}},
        {"offset 0 before the first sample",
         {{0, 0x90, 50, 1}},
         512,
         {"noteOn 50", "render 256", "render 256"}},
        {"offset n after the last sample",
         {{512, 0x80, 50, 0}},
         512,
         {"render 256", "render 256", "noteOff"}},
        {"same offset in queue order",
         {{10, 0x90, 60, 1}, {10, 0x80, 60, 0}, {10, 0x90, 61, 1}},
         64,
         {"render 10", "noteOn 60", "noteOff", "noteOn 61", "render 54"}},
        {"time order, not arrival order",
         {{40, 0x90, 1, 1}, {20, 0x90, 2, 1}},
         64,
         {"render 20", "noteOn 2", "render 20", "noteOn 1", "render 24"}},
        {"velocity 0 is a note-off", {{0, 0x90, 50, 0}}, 16, {"noteOff", "render 16"}},
        {"channel 16 acts like channel 1",
         {{0, 0x9F, 50, 9}, {1, 0x8F, 50, 9}},
         4,
         {"noteOn 50", "render 1", "noteOff", "render 3"}},
        {"controllers 123 and 126 reset, 64 does not",
         {{0, 0xB0, 123, 0}, {1, 0xB5, 126, 127}, {2, 0xB0, 64, 127}},
         4,
         {"reset", "render 1", "reset", "render 1", "render 2"}},
        {"other messages are consumed silently",
         {{0, 0xE0, 0, 64}, {0, 0xC0, 5, 0}, {0, 0xD0, 9, 0}, {0, 0xA0, 50, 9}, {0, 0xF8, 0, 0}},
         8,
         {"render 8"}},
        {"data bytes are masked to seven bits",
         {{0, 0x90, 0xB2, 0x80}},
         2,
         {"noteOff", "render 2"}},
        {"offsets before the block are due at once",
         {{-5, 0x90, 50, 1}, {-1, 0x90, 51, 1}},
         8,
         {"noteOn 50", "noteOn 51", "render 8"}},
    };
    for (const auto& c : cases) {
        events = MidiEventQueue();
        queue(c.midi);
        EXPECT_EQ(block(c.count), c.calls) << c.what;
        EXPECT_EQ(events.pendingCount(), 0) << c.what;
    }
}

// Parameter changes share the slots, the time order and the cutting with MIDI.
TEST_F(MidiEventQueueTest, ParameterChangesCutTheBlockAtTheirSample) {
    queue({{10, 0x90, 50, 1}});
    ASSERT_TRUE(events.queueParameter(300, 5, 1.0f));
    ASSERT_TRUE(events.queueParameter(10, 3, 0.25f));
    ASSERT_TRUE(events.queueParameter(-3, 7, 0.5f));
    EXPECT_EQ(block(512),
              (Calls{"parameter 7 0.500000", "render 10", "noteOn 50", "parameter 3 0.250000",
                     "render 256", "render 34", "parameter 5 1.000000", "render 212"}));
    EXPECT_EQ(events.pendingCount(), 0);
    std::vector<Midi> full(128, Midi{100000, 0xB0, 64, 0});
    queue(full);
    EXPECT_FALSE(events.queueParameter(0, 3, 0.5f)) << "a full queue takes no parameter change";
}

TEST_F(MidiEventQueueTest, AnEventBeyondTheBlockWaitsForItsSampleInALaterBlock) {
    queue({{600, 0x90, 50, 100}});
    EXPECT_EQ(block(512), (Calls{"render 256", "render 256"}));
    ASSERT_EQ(events.pendingCount(), 1);
    EXPECT_EQ(events.pending(0).deltaFrames, 88);
    EXPECT_EQ(block(512), (Calls{"render 88", "noteOn 50", "render 256", "render 168"}));
    EXPECT_EQ(events.pendingCount(), 0);
}

// A block of no samples plays what is due at its first sample and nothing later: a caller
// makes room in a full queue without rendering.
TEST_F(MidiEventQueueTest, ABlockOfNoSamplesDispatchesWhatIsDueNow) {
    queue({{0, 0x90, 50, 100}, {2, 0x80, 50, 0}});
    EXPECT_EQ(block(0), Calls{"noteOn 50"});
    EXPECT_EQ(block(-4), Calls{});
    EXPECT_EQ(block(4), (Calls{"render 2", "noteOff", "render 2"}));
}

// Events left over from one block keep their place ahead of later arrivals at the same sample,
// and events queued out of order fire in time order.
TEST_F(MidiEventQueueTest, EqualOffsetsFireInQueueOrderAcrossBlocks) {
    queue({{5, 0x90, 1, 1}, {1000, 0x90, 2, 1}, {9, 0x90, 3, 1}});
    EXPECT_EQ(events.pendingCount(), 3);
    EXPECT_EQ(block(16), (Calls{"render 5", "noteOn 1", "render 4", "noteOn 3", "render 7"}));
    ASSERT_EQ(events.pendingCount(), 1);
    EXPECT_EQ(events.pending(0).deltaFrames, 984);
    queue({{984, 0x90, 4, 1}, {3, 0x90, 5, 1}, {984, 0x80, 6, 0}, {-2, 0x90, 7, 1}});
    const int32_t offsets[] = {0, 3, 984, 984, 984};
    ASSERT_EQ(events.pendingCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(events.pending(i).deltaFrames, offsets[i]) << i;
    EXPECT_EQ(block(1000),
              (Calls{"noteOn 7", "render 3", "noteOn 5", "render 256", "render 256", "render 256",
                     "render 213", "noteOn 2", "noteOn 4", "noteOff", "render 16"}));
}

// A queue kept full for many blocks (every event fired and replaced) cuts every block at every
// event: the count of renders and dispatches is the count of events, whatever their order.
TEST_F(MidiEventQueueTest, AFullQueueOfShuffledEventsFiresEachAtItsSample) {
    uint32_t seed = 7;
    for (int round = 0; round < 20; ++round) {
        std::vector<Midi> midi;
        for (int i = 0; i < kEventQueueSize; ++i) {
            seed = seed * 1664525u + 1013904223u;
            midi.push_back({static_cast<int32_t>(seed >> 23), 0x90, static_cast<uint8_t>(i), 1});
        }
        queue(midi);
        ASSERT_EQ(events.pendingCount(), kEventQueueSize);
        EXPECT_FALSE(events.queueParameter(0, 1, 0.5f));
        std::vector<int32_t> expected;
        for (const Midi& m : midi)
            expected.push_back(m.offset);
        std::stable_sort(expected.begin(), expected.end());
        int32_t position = 0;
        std::vector<int32_t> fired;
        for (const std::string& call : block(512)) {
            if (call.rfind("render ", 0) == 0)
                position += std::stoi(call.substr(7));
            else
                fired.push_back(position);
        }
        EXPECT_EQ(fired, expected) << "round " << round;
        EXPECT_EQ(events.pendingCount(), 0);
    }
}

TEST_F(MidiEventQueueTest, OnlyMidiEventsAreQueuedAndTheQueueHolds128) {
    VstEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof sysex;
    // Bytes where a MIDI event keeps its message: a note-on, if it were taken for one.
    sysex.data[8] = static_cast<char>(0x90);
    sysex.data[9] = 50;
    sysex.data[10] = 100;
    queueList({&sysex, nullptr});
    EXPECT_EQ(events.pendingCount(), 0);

    std::vector<Midi> full(128, Midi{100000, 0xB0, 64, 0});
    queue(full);
    EXPECT_EQ(events.pendingCount(), 128);
    EXPECT_FALSE(events.queueMidi(0, 0x90, 50, 100));
    queue({{0, 0x90, 50, 100}});
    for (int i = 0; i < kEventQueueSize; ++i)
        EXPECT_EQ(events.pending(i).deltaFrames, 100000) << "event " << i;
    EXPECT_EQ(block(300), (Calls{"render 256", "render 44"})) << "the 129th event was dropped";
}

} // namespace

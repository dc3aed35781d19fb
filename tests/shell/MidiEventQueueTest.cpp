// SPDX-License-Identifier: MIT
// The event queue and the block cutting, against an engine that records what it is asked, fed
// from host event lists as the VST 2 plug-in feeds it.
#include "core/MidiEventQueue.h"
#include "formats/vst2/VstEventList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs every call; render also checks that the positions advance through the block.
struct RecordingEngine {
    std::vector<std::string> calls;
    const float* expectedLeft = nullptr;

    void render(int32_t count, float* left, float*) {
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
        events.renderBlock(engine, samples.data(), right.data(), count);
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
        {"same offset in slot order",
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
        EXPECT_EQ(events.eventCount, 0) << c.what;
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
    EXPECT_EQ(events.eventCount, 0);
    std::vector<Midi> full(128, Midi{100000, 0xB0, 64, 0});
    queue(full);
    EXPECT_FALSE(events.queueParameter(0, 3, 0.5f)) << "a full queue takes no parameter change";
}

TEST_F(MidiEventQueueTest, AnEventBeyondTheBlockWaitsForItsSampleInALaterBlock) {
    queue({{600, 0x90, 50, 100}});
    EXPECT_EQ(block(512), (Calls{"render 256", "render 256"}));
    ASSERT_EQ(events.eventCount, 1);
    EXPECT_EQ(events.eventQueue[0].deltaFrames, 88);
    EXPECT_EQ(block(512), (Calls{"render 88", "noteOn 50", "render 256", "render 168"}));
    EXPECT_FALSE(events.isPending(0));
}

// A block of no samples plays what is due at its first sample and nothing later: a caller
// makes room in a full queue without rendering.
TEST_F(MidiEventQueueTest, ABlockOfNoSamplesDispatchesWhatIsDueNow) {
    queue({{0, 0x90, 50, 100}, {2, 0x80, 50, 0}});
    EXPECT_EQ(block(0), Calls{"noteOn 50"});
    EXPECT_EQ(block(-4), Calls{});
    EXPECT_EQ(block(4), (Calls{"render 2", "noteOff", "render 2"}));
}

TEST_F(MidiEventQueueTest, EventsFillTheLowestFreeSlotAndTheBoundShrinksWhenTheyFire) {
    queue({{5, 0x90, 1, 1}, {1000, 0x90, 2, 1}, {9, 0x90, 3, 1}});
    EXPECT_EQ(events.eventCount, 3);
    block(16);
    EXPECT_FALSE(events.isPending(0));
    EXPECT_TRUE(events.isPending(1));
    EXPECT_FALSE(events.isPending(2));
    EXPECT_EQ(events.eventCount, 2) << "one past the last slot still pending";
    queue({{3, 0x90, 4, 1}});
    EXPECT_TRUE(events.isPending(0)) << "the lowest free slot is reused";
    EXPECT_EQ(events.eventCount, 2);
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
    EXPECT_EQ(events.eventCount, 0);

    std::vector<Midi> full(128, Midi{100000, 0xB0, 64, 0});
    queue(full);
    EXPECT_EQ(events.eventCount, 128);
    queue({{0, 0x90, 50, 100}});
    for (int i = 0; i < kEventQueueSize; ++i)
        EXPECT_EQ(events.eventQueue[i].deltaFrames, 100000) << "slot " << i;
    EXPECT_EQ(block(300), (Calls{"render 256", "render 44"})) << "the 129th event was dropped";
}

} // namespace

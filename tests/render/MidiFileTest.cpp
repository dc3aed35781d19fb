// SPDX-License-Identifier: MIT
// The Standard MIDI File reader: what it reads from well-formed files and how it refuses
// damaged ones.
#include "host/MidiFile.h"
#include "host/RenderError.h"
#include "tests/render/MidiFileBytes.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> noteOn(uint8_t delta, uint8_t note) {
    return {delta, 0x90, note, 100};
}

TEST(MidiFileReader, ReadsFormatZeroWithRunningStatusAndTempo) {
    // Note-on, then a running-status note-on of velocity 0 after a two-byte delta (200 ticks),
    // a controller, a program change (one data byte) and a sysex that is skipped.
    const auto bytes = MidiFileBytes(0, 480)
                           .track(concat({MidiFileBytes::tempo(1000000),
                                          {0x00, 0x91, 60, 100, 0x81, 0x48, 60, 0x00},
                                          {0x10, 0xB3, 123, 0},
                                          {0x00, 0xC2, 5},
                                          {0x00, 0xF0, 0x02, 0x01, 0xF7},
                                          {0x83, 0x60, 0x80, 60, 64}}))
                           .bytes();
    const MidiFile file = readMidiFile(bytes);
    EXPECT_EQ(file.format, 0);
    EXPECT_EQ(file.ticksPerQuarter, 480);
    ASSERT_EQ(file.tempoChanges.size(), 1u);
    EXPECT_EQ(file.tempoChanges[0].microsecondsPerQuarter, 1000000u);

    const struct {
        uint64_t tick;
        std::array<uint8_t, 3> bytes;
        uint8_t size;
    } expected[] = {{0, {0x91, 60, 100}, 3},
                    {200, {0x91, 60, 0}, 3},
                    {216, {0xB3, 123, 0}, 3},
                    {216, {0xC2, 5, 0}, 2},
                    {216 + 480, {0x80, 60, 64}, 3}};
    ASSERT_EQ(file.messages.size(), std::size(expected));
    for (std::size_t i = 0; i < file.messages.size(); ++i) {
        EXPECT_EQ(file.messages[i].tick, expected[i].tick) << i;
        EXPECT_EQ(file.messages[i].bytes, expected[i].bytes) << i;
        EXPECT_EQ(file.messages[i].size, expected[i].size) << i;
    }
}

TEST(MidiFileReader, MergesFormatOneTracksInTimeThenTrackOrder) {
    const auto bytes = MidiFileBytes(1, 96)
                           .track(MidiFileBytes::tempo(600000))
                           .track(concat({noteOn(10, 50), noteOn(0, 51)}))
                           .track(concat({noteOn(5, 60), noteOn(5, 61), noteOn(0, 62)}))
                           .bytes();
    const MidiFile file = readMidiFile(bytes);
    EXPECT_EQ(file.trackCount, 3);
    ASSERT_EQ(file.messages.size(), 5u);
    const uint8_t notes[] = {60, 50, 51, 61, 62};
    const uint64_t ticks[] = {5, 10, 10, 10, 10};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(file.messages[i].bytes[1], notes[i]) << i;
        EXPECT_EQ(file.messages[i].tick, ticks[i]) << i;
    }
}

TEST(MidiFileReader, ReadsSmpteTimeAndSkipsUnknownChunks) {
    // 25 frames per second, 40 ticks per frame: 1000 ticks per second.
    auto bytes = MidiFileBytes(0, 0xE728).track(noteOn(0x64, 50)).bytes();
    // An unknown chunk between the header and the track is stepped over.
    const std::vector<uint8_t> alien = {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 0xAA, 0xBB};
    bytes.insert(bytes.begin() + 14, alien.begin(), alien.end());
    const MidiFile file = readMidiFile(bytes);
    EXPECT_EQ(file.ticksPerQuarter, 0);
    EXPECT_DOUBLE_EQ(file.ticksPerSecond, 1000.0);
    ASSERT_EQ(file.messages.size(), 1u);
    EXPECT_EQ(file.messages[0].tick, 100u);
}

TEST(MidiFileReader, RefusesDamagedFiles) {
    const auto good = MidiFileBytes(0, 480).track(concat({noteOn(0, 50), noteOn(10, 52)})).bytes();
    auto truncatedTrack = good;
    truncatedTrack.resize(good.size() - 6);
    auto wrongLength = good;
    wrongLength[21] = 0x40; // the track claims more bytes than the file holds

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "not a Standard MIDI File"},
        {"text",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'},
         "not a Standard MIDI File"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 14), "declares 1 tracks"},
        {"truncated track", truncatedTrack, "runs past the end"},
        {"track length past the end", wrongLength, "runs past the end"},
        {"format 2", MidiFileBytes(2, 480).track({}).bytes(), "format 2"},
        {"zero division", MidiFileBytes(0, 0).track({}).bytes(), "zero ticks"},
        {"bad SMPTE rate", MidiFileBytes(0, 0xE428).track({}).bytes(), "SMPTE"},
        {"five-byte delta",
         MidiFileBytes(0, 480).track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1}).bytes(),
         "longer than four bytes"},
        {"data without status", MidiFileBytes(0, 480).track({0x00, 0x40, 0x40}).bytes(),
         "without a status byte"},
        {"event cut inside the track",
         MidiFileBytes(0, 480).track({0x00, 0x90, 0x40}, false).bytes(), "truncated"},
        {"data byte above 127", MidiFileBytes(0, 480).track({0x00, 0x90, 0x40, 0x90}).bytes(),
         "above 127"},
        {"zero tempo", MidiFileBytes(0, 480).track({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}).bytes(),
         "tempo of zero"},
        {"meta longer than the track",
         MidiFileBytes(0, 480).track({0x00, 0xFF, 0x01, 0x7F, 'a'}, false).bytes(), "truncated"},
    };
    for (const auto& c : cases) {
        try {
            readMidiFile(c.bytes);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const RenderError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.name << " gave: " << error.what();
        }
    }
}

TEST(MidiFileReader, EveryPrefixOfAFileIsReadOrRefusedCleanly) {
    const auto bytes = MidiFileBytes(1, 480)
                           .track(MidiFileBytes::tempo(500000))
                           .track(concat({noteOn(0, 50), {0x60, 0x80, 50, 0}}))
                           .bytes();
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + length);
        EXPECT_THROW(readMidiFile(prefix), RenderError) << length << " bytes";
    }
    EXPECT_NO_THROW(readMidiFile(bytes));
}

} // namespace

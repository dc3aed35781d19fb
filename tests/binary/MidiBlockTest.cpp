// SPDX-License-Identifier: MIT
// MIDI events reach the repeat at their exact sample: the output, listened to through the built
// plug-in, is the dry input up to the event and the recorded slice after it.
#include "tests/binary/AudioStream.h"
#include "tests/binary/PluginFixture.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// At 120 beats per minute and 44100 Hz a note in 48..54 of mode 0 picks a slice of
// (note - 48) / 6 of the division table; note 50 is one beat: 22050 samples.
constexpr int64_t kOneBeat = 22050;

VstMidiEvent midi(int32_t offset, uint8_t status, uint8_t data1, uint8_t data2) {
    return PluginHost::midiEvent(offset, status, data1, data2);
}

class MidiBlockTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        stream = std::make_unique<Stream>(*host);
        host->blockSizeAnswer = kBlock;
        host->setTempo(120.0);
        host->dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        host->dispatch(effSetBlockSize, 0, kBlock);
        host->dispatch(effMainsChanged, 0, 1);
        stream->blocks(44); // more than one beat recorded before any repeat
    }

    // Dry up to `start`, then the slice of `length` samples recorded just before it.
    void expectRepeatFrom(int64_t start, int64_t length = kOneBeat) {
        EXPECT_EQ(stream->firstMismatch(0, start, 0), -1) << "dry before the event";
        EXPECT_EQ(stream->firstMismatch(start, start + length, length), -1)
            << "the slice from sample " << start;
        EXPECT_NE(stream->firstMismatch(start, start + 1, 0), -1) << "audibly not dry";
    }

    const int64_t recorded = 44 * kBlock;
    std::unique_ptr<Stream> stream;
};

TEST_F(MidiBlockTest, TheRoadOfOneNote) {
    stream->block(kBlock, {midi(300, 0x90, 50, 100)});
    stream->blocks(43);
    expectRepeatFrom(recorded + 300);
}

TEST_F(MidiBlockTest, NoteOffReturnsTheDryInputFromItsSample) {
    stream->block(kBlock, {midi(100, 0x90, 50, 100), midi(400, 0x80, 50, 0)});
    stream->blocks(2);
    EXPECT_EQ(stream->firstMismatch(recorded + 100, recorded + 400, kOneBeat), -1);
    EXPECT_EQ(stream->firstMismatch(recorded + 400, stream->time, 0), -1);
}

TEST_F(MidiBlockTest, AnEventBeyondTheBlockFiresInTheNextOne) {
    stream->block(kBlock, {midi(600, 0x90, 50, 100)});
    stream->blocks(2);
    expectRepeatFrom(recorded + 600); // 88 samples into the next block
}

TEST_F(MidiBlockTest, OffsetZeroAndOffsetOfTheBlockLength) {
    stream->block(kBlock, {midi(0, 0x90, 50, 100)});
    expectRepeatFrom(recorded);
}

TEST_F(MidiBlockTest, AnEventAtTheBlockLengthFiresAfterTheLastSample) {
    stream->block(kBlock, {midi(kBlock, 0x90, 50, 100)});
    stream->block(kBlock);
    expectRepeatFrom(recorded + kBlock);
}

TEST_F(MidiBlockTest, OffsetsBeforeTheBlockAreDueAtOnce) {
    for (int32_t offset : {-5, -1}) {
        stream->block(kBlock, {midi(offset, 0x90, 50, 100)});
        const int64_t start = stream->time - kBlock;
        EXPECT_EQ(stream->firstMismatch(start, stream->time, kOneBeat), -1) << offset;
        stream->block(kBlock, {midi(0, 0x80, 50, 0)});
        EXPECT_EQ(stream->firstMismatch(stream->time - kBlock, stream->time, 0), -1) << offset;
    }
}

TEST_F(MidiBlockTest, EventsAtOneOffsetActInSlotOrder) {
    stream->block(kBlock, {midi(200, 0x90, 50, 100), midi(200, 0x80, 50, 0)});
    EXPECT_EQ(stream->firstMismatch(0, stream->time, 0), -1) << "on, then off: dry";
    stream->block(kBlock, {midi(200, 0x80, 50, 0), midi(200, 0x90, 50, 100)});
    expectRepeatFrom(recorded + kBlock + 200);
}

TEST_F(MidiBlockTest, MessagesThatStartAndStopTheRepeat) {
    const struct {
        const char* what;
        VstMidiEvent stop;
        bool stops;
    } cases[] = {
        {"note-on with velocity 0", midi(100, 0x90, 50, 0), true},
        {"note-off on another channel", midi(100, 0x8F, 12, 64), true},
        {"all notes off", midi(100, 0xB0, 123, 0), true},
        {"mono mode on", midi(100, 0xB3, 126, 5), true},
        {"sustain pedal", midi(100, 0xB0, 64, 127), false},
        {"pitch bend", midi(100, 0xE0, 0, 100), false},
    };
    for (const auto& c : cases) {
        // Channel 16 starts a repeat like channel 1.
        stream->block(kBlock, {midi(0, 0x9F, 50, 100)});
        stream->block(kBlock, {c.stop});
        const int64_t from = stream->time - kBlock;
        EXPECT_EQ(stream->firstMismatch(from, from + 100, kOneBeat), -1) << c.what;
        EXPECT_EQ(stream->firstMismatch(from + 100, stream->time, c.stops ? 0 : kOneBeat), -1)
            << c.what;
        stream->block(kBlock, {midi(0, 0xB0, 123, 0)});
    }
}

TEST_F(MidiBlockTest, SysexIsNotQueuedAndNoEventIsDropped) {
    // A system-exclusive event whose bytes, read as a MIDI event, would be a note-on.
    VstMidiEvent sysex = midi(0, 0x90, 50, 100);
    sysex.type = kVstSysExType;
    EXPECT_EQ(host->sendEvents(std::vector<VstMidiEvent>{sysex}), 1);
    stream->block(kBlock);
    EXPECT_EQ(stream->firstMismatch(0, stream->time, 0), -1);

    // More events than the core's queue holds, due far later: the note behind them plays, and
    // its note-off behind as many more ends it.
    stream->send(std::vector<VstMidiEvent>(200, midi(1 << 30, 0xB0, 64, 0)));
    stream->block(kBlock, {midi(0, 0x90, 50, 100)});
    const int64_t from = stream->time - kBlock;
    EXPECT_EQ(stream->firstMismatch(from, stream->time, kOneBeat), -1) << "the note played";
    stream->send(std::vector<VstMidiEvent>(200, midi(1 << 30, 0xB0, 64, 0)));
    stream->block(kBlock, {midi(0, 0x80, 50, 0)});
    EXPECT_EQ(stream->firstMismatch(stream->time - kBlock, stream->time, 0), -1)
        << "the note-off played";
}

TEST_F(MidiBlockTest, TempoChangesBelowTheThresholdAreIgnored) {
    const struct {
        double tempo;
        int64_t slice;
    } cases[] = {
        {120.0005, kOneBeat}, // |difference| <= 0.001: the tempo stays 120
        {120.002, 22049},     // 44100 * 60 / 120.002 = 22049.63
        {0.0, kOneBeat},      // not a positive tempo: the previous one is kept
        {-90.0, kOneBeat},    {NAN, kOneBeat}, {110.25, 24000},
    };
    for (const auto& c : cases) {
        host->setTempo(120.0);
        stream->block(kBlock);
        host->setTempo(c.tempo);
        stream->block(kBlock, {midi(10, 0x90, 50, 100)});
        stream->blocks(44);
        const int64_t start = stream->time - 45 * kBlock + 10;
        EXPECT_EQ(stream->firstMismatch(start, start + c.slice, c.slice), -1) << c.tempo;
        stream->block(kBlock, {midi(0, 0x80, 50, 0)});
    }
    host->setTempo(120.0);
    stream->block(kBlock);
}

// Every instance keeps its own sample rate. Three instances of one loaded module render block by
// block in turn: the fixture's at 44100 Hz, one at 96000 Hz, and one made after it that is never
// told a rate (44100 Hz, as a fresh instance assumes). Note 50 is one beat at 120 beats per
// minute in each: 22050, 48000 and 22050 samples.
TEST_F(MidiBlockTest, EachInstanceRepeatsAtItsOwnSampleRate) {
    PluginHost fast(*library);
    ASSERT_NE(fast.open(), nullptr);
    fast.blockSizeAnswer = kBlock;
    fast.dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    fast.dispatch(effSetBlockSize, 0, kBlock);
    fast.dispatch(effMainsChanged, 0, 1);
    PluginHost untold(*library);
    ASSERT_NE(untold.open(), nullptr);
    untold.blockSizeAnswer = kBlock;
    untold.dispatch(effMainsChanged, 0, 1);

    Stream fastStream(fast);
    Stream untoldStream(untold);
    struct Voice {
        Stream& stream;
        int64_t slice;
        const char* what;
    } voices[] = {{*stream, kOneBeat, "44100 Hz"},
                  {fastStream, 48000, "96000 Hz"},
                  {untoldStream, kOneBeat, "never told a rate"}};
    auto interleaved = [&](int blocks, const std::vector<VstMidiEvent>& midi = {}) {
        for (int b = 0; b < blocks; ++b)
            for (Voice& v : voices)
                v.stream.block(kBlock, b == 0 ? midi : std::vector<VstMidiEvent>{});
    };
    interleaved(100); // more than a beat at 96000 Hz recorded everywhere
    std::vector<int64_t> starts;
    for (const Voice& v : voices)
        starts.push_back(v.stream.time + 300);
    interleaved(100, {midi(300, 0x90, 50, 100)});
    for (std::size_t i = 0; i < std::size(voices); ++i) {
        const Voice& v = voices[i];
        EXPECT_EQ(v.stream.firstMismatch(starts[i], starts[i] + v.slice, v.slice), -1) << v.what;
        EXPECT_NE(v.stream.firstMismatch(starts[i] + v.slice, starts[i] + v.slice + 1, v.slice), -1)
            << v.what << ": the slice ends where its rate says";
    }
}

TEST_F(MidiBlockTest, InPlaceBuffersGiveTheSameOutputAsSeparateOnes) {
    PluginHost other(*library);
    ASSERT_NE(other.open(), nullptr);
    other.blockSizeAnswer = kBlock;
    Stream inPlace(other);
    for (int i = 0; i < 44; ++i)
        inPlace.block(kBlock, {}, true);
    stream->block(kBlock, {midi(77, 0x90, 49, 100)});
    inPlace.block(kBlock, {midi(77, 0x90, 49, 100)}, true);
    stream->blocks(30);
    for (int i = 0; i < 30; ++i)
        inPlace.block(kBlock, {}, true);
    EXPECT_EQ(inPlace.outputLeft, stream->outputLeft);
    EXPECT_EQ(inPlace.outputRight, stream->outputRight);
}

TEST_F(MidiBlockTest, ProcessOverwritesLikeProcessReplacing) {
    std::vector<float> inL(kBlock, 0.25f), inR(kBlock, -0.25f), outL(kBlock, 1.0f),
        outR(kBlock, 1.0f);
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    host->process(inputs, outputs, kBlock);
    EXPECT_EQ(outL, inL);
    EXPECT_EQ(outR, inR);
}

TEST_F(MidiBlockTest, MissingBuffersAndEmptyBlocksDispatchNothing) {
    stream->send({midi(0, 0x90, 50, 100)});
    std::vector<float> samples(kBlock, 0.5f);
    float* one[2] = {samples.data(), nullptr};
    float* both[2] = {samples.data(), samples.data()};
    host->clearCalls();
    host->processReplacing(one, both, kBlock);
    host->processReplacing(both, one, kBlock);
    host->processReplacing(nullptr, both, kBlock);
    EXPECT_EQ(host->callCount(audioMasterGetTime), 0) << "returned before the tempo";
    EXPECT_EQ(samples, std::vector<float>(kBlock, 0.5f));

    host->processReplacing(both, both, 0);
    EXPECT_EQ(host->callCount(audioMasterGetTime), 1) << "an empty block still reads the tempo";
    EXPECT_EQ(host->callCount(audioMasterGetBlockSize), 1);
    stream->block(kBlock);
    expectRepeatFrom(recorded); // the note waited for the first real sample
}

TEST_F(MidiBlockTest, ProgramSelectionResetsTheEngineOnlyForAValidProgram) {
    stream->block(kBlock, {midi(0, 0x90, 50, 100)});
    host->dispatch(effSetProgram, 0, 128);
    host->dispatch(effSetProgram, 0, -1);
    stream->block(kBlock);
    EXPECT_EQ(stream->firstMismatch(recorded, stream->time, kOneBeat), -1) << "still repeating";
    host->dispatch(effSetProgram, 0, 0);
    stream->block(kBlock);
    EXPECT_EQ(stream->firstMismatch(stream->time - kBlock, stream->time, 0), -1) << "reset: dry";
}

TEST_F(MidiBlockTest, ResumeKeepsQueuedEvents) {
    stream->send({midi(kBlock + 20, 0x90, 50, 100)});
    host->dispatch(effMainsChanged, 0, 1);
    host->dispatch(effMainsChanged, 0, 1);
    stream->blocks(2);
    expectRepeatFrom(recorded + kBlock + 20);
}

// Host automation on one thread while the audio thread renders: the values travel as single
// relaxed stores (the thread sanitizer build checks that no access races).
TEST_F(MidiBlockTest, ParametersAutomateWhileTheAudioThreadRenders) {
    std::atomic<bool> running{true};
    std::thread automation([&] {
        for (int round = 0; running; ++round) {
            for (int32_t i = 0; i < 10; ++i) {
                if (i != 5) // the repeat switch would change what the audio thread hears
                    host->setParameter(i, static_cast<float>((round + i) % 8) / 8.0f);
                host->getParameter(i);
            }
        }
    });
    for (int i = 0; i < 50; ++i)
        stream->block(kBlock, {midi(i % 7 * 50, i % 2 ? 0x80 : 0x90, 50, 100)});
    running = false;
    automation.join();
    for (int32_t i = 0; i < 10; ++i) {
        const float value = host->getParameter(i);
        EXPECT_TRUE(i == 5 ? value == 0.0f : value >= 0.0f && value < 1.0f) << i;
    }
}

} // namespace

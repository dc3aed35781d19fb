// SPDX-License-Identifier: MIT
// Times to samples: the tempo map, the order of the timeline, pad gestures on block boundaries,
// and the options that become parameter values.
#include "host/CommandLine.h"
#include "host/RenderError.h"
#include "host/RenderScript.h"
#include "host/ScriptBuilder.h"
#include "host/TempoMap.h"
#include "tests/render/MidiFileBytes.h"

#include <gtest/gtest.h>

namespace {

TEST(TempoMap, ConvertsAcrossTempoChanges) {
    // 120 BPM for four beats (2 s), then 60 BPM.
    const TempoMap map({{4.0, 60.0}, {0.0, 120.0}});
    const struct {
        double beat;
        double seconds;
        double tempo;
    } cases[] = {{0.0, 0.0, 120.0}, {2.0, 1.0, 120.0}, {4.0, 2.0, 60.0}, {5.5, 3.5, 60.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(map.secondsAtBeat(c.beat), c.seconds) << c.beat;
        EXPECT_DOUBLE_EQ(map.beatAtSeconds(c.seconds), c.beat) << c.beat;
        EXPECT_DOUBLE_EQ(map.tempoAtSeconds(c.seconds), c.tempo) << c.beat;
    }
    // The first change's tempo also holds before it.
    EXPECT_DOUBLE_EQ(TempoMap({{2.0, 90.0}}).secondsAtBeat(1.5), 1.0);
}

RenderJob jobWith(const std::vector<std::string>& arguments) {
    return parseCommandLine(arguments, "Kestra.so");
}

TEST(ScriptBuilder, NotesBecomeMidiAtTheirSamples) {
    const RenderJob job = jobWith({"--in", "a.wav", "--out", "b.wav", "--notes",
                                   "50@1:2,52@2:2.5,60@0.5s:1s", "--tempo", "90"});
    const TempoMap tempo = tempoMapFor(job, nullptr);
    const RenderScript script = scriptFor(job, nullptr, tempo, 48000);
    // One beat at 90 BPM is 32000 samples at 48 kHz; at the shared sample 64000 the note-off of
    // 50 comes before the note-on of 52.
    const struct {
        int64_t sample;
        uint8_t status;
        uint8_t note;
    } expected[] = {{24000, 0x90, 60}, {32000, 0x90, 50}, {48000, 0x80, 60},
                    {64000, 0x80, 50}, {64000, 0x90, 52}, {80000, 0x80, 52}};
    const auto& midi = script.midiEvents();
    ASSERT_EQ(midi.size(), std::size(expected));
    for (std::size_t i = 0; i < midi.size(); ++i) {
        EXPECT_EQ(midi[i].sample, expected[i].sample) << i;
        EXPECT_EQ(midi[i].bytes[0], expected[i].status) << i;
        EXPECT_EQ(midi[i].bytes[1], expected[i].note) << i;
    }
}

TEST(ScriptBuilder, MidiFileTempoMapDrivesTimesUnlessTempoIsGiven) {
    // 60 BPM in the file; note 50 from beat 1 to beat 2 at 480 ticks per quarter.
    const auto bytes = MidiFileBytes(0, 480)
                           .track(concat({MidiFileBytes::tempo(1000000),
                                          {0x83, 0x60, 0x90, 50, 100, 0x83, 0x60, 0x80, 50, 0}}))
                           .bytes();
    const MidiFile midi = readMidiFile(bytes);
    const struct {
        std::vector<std::string> tempoOption;
        int64_t on;
        int64_t off;
    } cases[] = {{{}, 44100, 88200}, {{"--tempo", "120"}, 22050, 44100}};
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--in", "a.wav", "--out", "b.wav"};
        arguments.insert(arguments.end(), c.tempoOption.begin(), c.tempoOption.end());
        const RenderJob job = jobWith(arguments);
        const TempoMap tempo = tempoMapFor(job, &midi);
        const RenderScript script = scriptFor(job, &midi, tempo, 44100);
        ASSERT_EQ(script.midiEvents().size(), 2u);
        EXPECT_EQ(script.midiEvents()[0].sample, c.on);
        EXPECT_EQ(script.midiEvents()[1].sample, c.off);
    }
}

TEST(ScriptBuilder, MixedUnitsThatEndBeforeTheyStartAreRefused) {
    const RenderJob job = jobWith({"--in", "a.wav", "--out", "b.wav", "--notes", "50@2:0.5s"});
    EXPECT_THROW(scriptFor(job, nullptr, tempoMapFor(job, nullptr), 44100), RenderError);
}

TEST(RenderScript, PadGesturesLandOnBlockBoundaries) {
    const struct {
        int64_t start;
        int64_t end;
        int64_t press;
        int64_t release;
    } cases[] = {
        {0, 1000, 0, 1024},     // a start on a boundary stays there
        {1, 1024, 512, 1024},   // both rounded up to the next boundary
        {600, 700, 1024, 1536}, // a gesture inside one block still lasts one block
        {22050, 44100, 22528, 44544},
    };
    for (const auto& c : cases) {
        RenderScript script;
        PadGesture pad;
        pad.x = 0.4f;
        pad.y = 0.7f;
        pad.reverse = true;
        script.addPadGesture(pad, c.start, c.end, 512);
        script.finish();
        const auto& changes = script.parameterChanges();
        ASSERT_EQ(changes.size(), 8u);
        const TimedParameter expected[] = {
            {c.press, 3, 0.4f},  {c.press, 4, 0.7f},  {c.press, 5, 1.0f},  {c.press, 6, 1.0f},
            {c.release, 3, 0.f}, {c.release, 4, 0.f}, {c.release, 5, 0.f}, {c.release, 6, 0.f}};
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(changes[i].sample, expected[i].sample) << c.start << " #" << i;
            EXPECT_EQ(changes[i].index, expected[i].index) << c.start << " #" << i;
            EXPECT_FLOAT_EQ(changes[i].value, expected[i].value) << c.start << " #" << i;
        }
    }
}

TEST(CommandLine, KestraOptionsBecomeParameterValues) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<float> mode;
        std::optional<float> filter;
    } cases[] = {
        {{"--mode", "divisions", "--filter", "off"}, 0.0f, 0.0f},
        {{"--mode", "beats"}, 0.0f, std::nullopt},
        {{"--mode", "fine", "--filter", "lp"}, 1.0f / 128.0f, 1.0f / 128.0f},
        {{"--mode", "pitched", "--filter", "hp"}, 2.0f / 128.0f, 2.0f / 128.0f},
        {{}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const RenderJob job = jobWith(c.arguments);
        EXPECT_EQ(job.modeValue, c.mode);
        EXPECT_EQ(job.filterValue, c.filter);
    }
    const RenderJob job = jobWith({"--resonance", "0.3", "--set", "2=0.5", "--set", "9=1"});
    EXPECT_FLOAT_EQ(*job.resonanceValue, 0.3f);
    ASSERT_EQ(job.settings.size(), 2u);
    EXPECT_EQ(job.settings[1].index, 9);
    EXPECT_FLOAT_EQ(job.settings[1].value, 1.0f);
}

TEST(CommandLine, WhatRunsByDefault) {
    EXPECT_TRUE(jobWith({}).rendersDemo());
    EXPECT_EQ(jobWith({}).pluginPath, "Kestra.so");
    EXPECT_EQ(jobWith({}).blockSize, 512);
    EXPECT_FALSE(jobWith({"--info"}).rendersDemo());
    EXPECT_FALSE(jobWith({"--save-bank", "x.fxb"}).rendersDemo());
    EXPECT_EQ(jobWith({"--plugin", "other.so"}).pluginPath, "other.so");
}

TEST(CommandLine, RefusesBadOptions) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--in"}, "--in needs a value"},
        {{"--in", "a.wav"}, "the input a.wav needs an output file"},
        {{"a.wav"}, "the input a.wav needs an output file"},
        {{"a.wav", "b.wav", "c.wav"}, "too many file names: \"c.wav\""},
        {{"a.wav", "--in", "b.wav", "c.wav"}, "the input is given twice"},
        {{"-q", "-v"}, "-q and -v contradict"},
        {{"-y", "-n"}, "-n contradicts an earlier -y"},
        {{"--channels", "3"}, "--channels takes 1 or 2"},
        {{"a.wav", "-", "--info"}, "--info prints to standard output"},
        {{"--block", "0"}, "outside 1..65536"},
        {{"--block", "x"}, "not a whole number"},
        {{"--tempo", "0"}, "outside 1..999"},
        {{"--mode", "fast"}, "--mode takes divisions|fine|pitched"},
        {{"--filter", "bp"}, "--filter takes off|lp|hp"},
        {{"--resonance", "1.5"}, "outside 0..1"},
        {{"--set", "3"}, "--set takes N=V"},
        {{"--set", "3=1.01"}, "outside 0..1"},
        {{"--set", "-1=0.5"}, "out of range"},
        {{"--format", "mp3"}, "--format takes"},
        {{"--notes", "50@1:2"}, "the demo plays its own script"},
        {{"--info", "--pad", "0,0@1:2"}, "need an input file"},
    };
    for (const auto& c : cases) {
        try {
            jobWith(c.arguments);
            ADD_FAILURE() << c.arguments.front() << " was accepted";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.arguments.front() << " gave: " << error.what();
        }
    }
}

TEST(CommandLine, FileNamesStandLikeTheToolsUsersKnow) {
    const struct {
        std::vector<std::string> arguments;
        const char* input;
        const char* output;
    } cases[] = {
        {{"in.wav", "out.flac"}, "in.wav", "out.flac"},
        {{"in.wav", "out.flac", "--notes", "50@1:2", "-y"}, "in.wav", "out.flac"},
        {{"--mode", "fine", "in.wav", "--tempo", "90", "out.wav"}, "in.wav", "out.wav"},
        {{"--in", "in.wav", "out.wav"}, "in.wav", "out.wav"},
        {{"-", "-"}, "-", "-"},
        {{"--out", "o.wav", "i.wav"}, "i.wav", "o.wav"},
    };
    for (const auto& c : cases) {
        const RenderJob job = jobWith(c.arguments);
        EXPECT_EQ(job.inputPath, c.input) << c.arguments.front();
        EXPECT_EQ(job.outputPath, c.output) << c.arguments.front();
        EXPECT_FALSE(job.rendersDemo());
    }
    EXPECT_EQ(jobWith({"a.wav", "b.wav", "-y"}).existingOutput, ExistingOutput::Replace);
    EXPECT_EQ(jobWith({"a.wav", "b.wav", "-n"}).existingOutput, ExistingOutput::Refuse);
    EXPECT_EQ(jobWith({"a.wav", "b.wav"}).existingOutput, std::nullopt);
    EXPECT_EQ(jobWith({"-v"}).verbosity, Verbosity::Verbose);
    EXPECT_EQ(jobWith({"--quiet"}).verbosity, Verbosity::Quiet);
}

} // namespace

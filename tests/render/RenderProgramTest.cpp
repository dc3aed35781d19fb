// SPDX-License-Identifier: MIT
// The kestra-render program as a user meets it: help, info, presets, the demo, and errors that
// name the fault, exit non-zero and leave no output behind.
#include "host/DrumLoop.h"
#include "host/PresetFile.h"
#include "platform/vst2/VstAbi.h"
#include "tests/render/MidiFileBytes.h"
#include "tests/render/RenderProgramSupport.h"

#include <cairo.h>

#include <bit>
#include <cstring>

namespace {

constexpr std::size_t kProgramBytes = 3076;
constexpr std::size_t kBankBytes = 128 * kProgramBytes;
constexpr std::size_t kValuesOffset = 2076;
constexpr std::size_t kBankHeaderBytes = 160;

float floatAt(const std::vector<uint8_t>& bytes, std::size_t offset) {
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

class RenderProgram : public ::testing::Test {
protected:
    void SetUp() override {
        Wave input;
        input.samples = {noise(22050, 3), noise(22050, 4)};
        writeWave(folder / "in.wav", input);
    }

    ScratchFolder folder;
};

TEST_F(RenderProgram, HelpListsEveryOption) {
    const ProgramRun run = runRender({"--help"}, folder);
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option :
         {"--in",    "--out",       "--format",  "--block",        "--tempo",     "--plugin",
          "--notes", "--midi",      "--pad",     "--mode",         "--filter",    "--resonance",
          "--set",   "--load-bank", "--program", "--load-program", "--save-bank", "--info",
          "--quiet", "--help",      "--snapshot"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

TEST_F(RenderProgram, InfoShowsWhatAScannerSees) {
    const ProgramRun run = runRender({"--info"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* line :
         {"Name:        Kestra", "Vendor:      QNFS", "Version:     1000", "Unique id:   'KSTA'",
          "Parameters:  10", "Programs:    128 (current 0)", "  127: Initpatch", "Inputs:      2",
          "output 1:  \"Vstx 2\" active stereo", "receiveVstEvents: yes", "receiveVstTimeInfo: no",
          "replacing chunks"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"});
}

TEST_F(RenderProgram, SavedBankLoadsBackByteForByte) {
    const ProgramRun save = runRender(
        {"--program", "5", "--set", "3=0.25", "--set", "9=0.75", "--save-bank", "first.fxb"},
        folder);
    ASSERT_EQ(save.exitCode, 0) << save.err;
    const auto first = fileBytes(folder / "first.fxb");
    ASSERT_EQ(first.size(), kBankHeaderBytes + kBankBytes);
    const BankPreset bank = readBankFile(first);
    EXPECT_EQ(bank.fxId, vst2::fourCharCode("KSTA"));
    EXPECT_EQ(bank.numPrograms, 128);
    EXPECT_EQ(bank.currentProgram, 5);
    // The settings live in program 5 of the plug-in's own bank chunk.
    EXPECT_FLOAT_EQ(floatAt(bank.chunk, 5 * kProgramBytes + kValuesOffset + 3 * 4), 0.25f);
    EXPECT_FLOAT_EQ(floatAt(bank.chunk, 5 * kProgramBytes + kValuesOffset + 9 * 4), 0.75f);
    EXPECT_FLOAT_EQ(floatAt(bank.chunk, 0 * kProgramBytes + kValuesOffset + 3 * 4), 0.0f);

    const ProgramRun again =
        runRender({"--load-bank", "first.fxb", "--save-bank", "second.fxb"}, folder);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(fileBytes(folder / "second.fxb"), first);

    const ProgramRun info = runRender({"--load-bank", "first.fxb", "--info"}, folder);
    EXPECT_NE(info.out.find("(current 5)"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("3: Position = 0.25"), std::string::npos) << info.out;
}

TEST_F(RenderProgram, ProgramFileLoadsIntoTheCurrentProgram) {
    std::vector<uint8_t> record(kProgramBytes, 0);
    std::strcpy(reinterpret_cast<char*>(record.data()), "Loaded");
    const float value = 0.5f;
    std::memcpy(record.data() + kValuesOffset + 3 * 4, &value, sizeof value);
    ProgramPreset program;
    program.fxId = vst2::fourCharCode("KSTA");
    program.fxVersion = 1;
    program.numParams = 10;
    program.name = "Loaded";
    program.chunk = record;
    writeBytes(folder / "one.fxp", writeProgramFile(program));

    const ProgramRun run =
        runRender({"--program", "2", "--load-program", "one.fxp", "--info"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("  2: Loaded"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("3: Position = 0.5"), std::string::npos) << run.out;
}

TEST_F(RenderProgram, BadInputIsRefusedWithoutOutput) {
    writeBytes(folder / "text.wav", {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
    const auto goodMidi =
        MidiFileBytes(0, 480).track({0x00, 0x90, 50, 100, 0x60, 0x80, 50, 0}).bytes();
    writeBytes(folder / "truncated.mid",
               std::vector<uint8_t>(goodMidi.begin(), goodMidi.end() - 5));
    writeBytes(folder / "garbage.mid", std::vector<uint8_t>(200, 0x5A));
    BankPreset bank;
    bank.fxId = vst2::fourCharCode("KSTA");
    bank.numPrograms = 128;
    bank.chunk.assign(kBankBytes, 0);
    const auto goodBank = writeBankFile(bank);
    writeBytes(folder / "truncated.fxb",
               std::vector<uint8_t>(goodBank.begin(), goodBank.end() - 1));
    writeBytes(folder / "garbage.fxb", std::vector<uint8_t>(500, 0x33));
    bank.chunk.resize(kBankBytes - 1);
    writeBytes(folder / "short.fxb", writeBankFile(bank));
    bank.fxId = vst2::fourCharCode("XXXX");
    bank.chunk.resize(kBankBytes);
    writeBytes(folder / "foreign.fxb", writeBankFile(bank));
    const std::vector<std::string> fixtures = folder.names();

    const std::vector<std::string> render = {"--in", "in.wav", "--out", "out.wav"};
    const struct {
        std::vector<std::string> extra;
        const char* message;
    } cases[] = {
        {{"--notes", "50@1"}, "expected start:end in \"50@1\""},
        {{"--notes", "50@1:2,x"}, "expected note@start:end, got \"x\""},
        {{"--pad", "0.5@1:2"}, "expected x,y or x,y,r"},
        {{"--midi", "missing.mid"}, "cannot open MIDI file missing.mid"},
        {{"--midi", "truncated.mid"}, "truncated.mid: MIDI file"},
        {{"--midi", "garbage.mid"}, "not a Standard MIDI File"},
        {{"--load-bank", "truncated.fxb"}, "truncated.fxb: bank file is truncated"},
        {{"--load-bank", "garbage.fxb"}, "no 'CcnK' header"},
        {{"--load-bank", "short.fxb"}, "the plug-in refused the bank"},
        {{"--load-bank", "foreign.fxb"}, "presets of the plug-in 'XXXX', not of 'KSTA'"},
        {{"--load-program", "garbage.fxb"}, "no 'CcnK' header"},
        {{"--set", "10=0.5"}, "parameter 10 does not exist"},
        {{"--set", "1=2"}, "outside 0..1"},
        {{"--program", "128"}, "--program 128 does not exist"},
        {{"--plugin", "text.wav"}, "text.wav is not a VST 2 plug-in"},
        {{"--plugin", "no-such.so"}, "cannot open plug-in no-such.so"},
        {{"--block", "0"}, "--block 0 is outside"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = render;
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const ProgramRun run = runRender(arguments, folder);
        EXPECT_NE(run.exitCode, 0) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos)
            << "expected \"" << c.message << "\", got: " << run.err;
        EXPECT_EQ(folder.names(), fixtures) << c.message;
    }

    const struct {
        const char* input;
        const char* output;
        const char* message;
    } files[] = {{"missing.wav", "out.wav", "cannot open input missing.wav"},
                 {"text.wav", "out.wav", "input text.wav is not an audio file"},
                 {"in.wav", "no-such-folder/out.wav", "cannot write no-such-folder/out.wav"},
                 {"in.wav", ".", "cannot write ."}};
    for (const auto& c : files) {
        const ProgramRun run = runRender({"--in", c.input, "--out", c.output}, folder);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(folder.names(), fixtures) << c.message;
    }
}

TEST_F(RenderProgram, OutputFollowsTheExtensionAndKeepsTheSampleFormat) {
    Wave pcm;
    pcm.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    pcm.samples = {noise(4410, 5)};
    pcm.channels = 1;
    writeWave(folder / "pcm16.wav", pcm);
    const struct {
        const char* input;
        std::vector<std::string> options;
        const char* output;
        int format;
        int channels;
    } cases[] = {
        {"in.wav", {}, "out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
        {"pcm16.wav", {}, "out16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
        {"pcm16.wav", {"--format", "pcm24"}, "out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1},
        {"pcm16.wav", {"--channels", "2"}, "two.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
        {"in.wav", {"--channels", "1"}, "one.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
        {"in.wav", {}, "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2},
        {"in.wav", {}, "no-extension", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
        {"in.wav", {"--type", "au"}, "typed.wav", SF_FORMAT_AU | SF_FORMAT_FLOAT, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--in", c.input, "--out", c.output};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = runRender(arguments, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Wave output = readWave(folder / c.output);
        EXPECT_EQ(output.format, c.format) << c.output;
        EXPECT_EQ(output.channels, c.channels) << c.output;
    }
    // A stereo input mixed to one channel: the mean of the two, with nothing triggered.
    const Wave input = readWave(folder / "in.wav");
    const Wave mixed = readWave(folder / "one.wav");
    ASSERT_EQ(mixed.samples[0].size(), input.samples[0].size());
    for (std::size_t i = 0; i < mixed.samples[0].size(); i += 997)
        EXPECT_FLOAT_EQ(mixed.samples[0][i], 0.5f * (input.samples[0][i] + input.samples[1][i]));
}

TEST_F(RenderProgram, ProgressAndClosingLineOnlyOnATerminalOrWhenAsked) {
    Wave longer;
    longer.samples = {noise(44100 * 2, 9), noise(44100 * 2, 10)};
    writeWave(folder / "long.wav", longer);
    const std::string closing =
        "wrote out.wav: 0:02.000, WAV 32-bit float, 44100 Hz stereo, peak -6.0 dBFS";
    const struct {
        std::vector<std::string> arguments;
        bool bar;
        const char* closingLine;
    } cases[] = {
        {{"long.wav", "out.wav", "-y"}, true, closing.c_str()},
        {{"long.wav", "out.wav", "-y", "--quiet"}, false, nullptr},
        {{"in.wav", "out.wav", "-y"}, false, "wrote out.wav: 0:00.500"}, // half a second
    };
    for (const auto& c : cases) {
        const std::string shown = runRenderOnTerminal(c.arguments, folder);
        EXPECT_EQ(shown.find("rendering [########################################] 100%  0:00 "
                             "elapsed, 0:00 left") != std::string::npos,
                  c.bar)
            << c.arguments.back() << ": " << shown;
        if (c.closingLine)
            EXPECT_NE(shown.find(c.closingLine), std::string::npos) << shown;
        else
            EXPECT_EQ(shown, "");
    }
    // Not a terminal: nothing on standard error unless -v asks for it, and then no bar.
    const ProgramRun piped = runRender({"long.wav", "out.wav", "-y"}, folder);
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.err, "");
    const ProgramRun verbose = runRender({"long.wav", "out.wav", "-y", "-v"}, folder);
    EXPECT_EQ(verbose.err,
              "reading long.wav: WAV 32-bit float, 44100 Hz stereo, 0:02.000\n" + closing + "\n");
}

TEST_F(RenderProgram, DemoWritesTheSoundAndItsPicture) {
    const ProgramRun run = runRender({}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // Run again, as the quick start is: the demo replaces its own files and says so.
    const std::string shown = runRenderOnTerminal({}, folder);
    EXPECT_NE(shown.find("wrote kestra-demo.wav: 0:12.000, WAV 32-bit float, 44100 Hz stereo"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("; its picture is kestra-demo.png (in " + folder.path().string() + ")"),
              std::string::npos)
        << shown;
    const Wave output = readWave(folder / "kestra-demo.wav");
    ASSERT_EQ(output.channels, 2);
    EXPECT_EQ(output.sampleRate, 44100);
    // Six bars at 120 BPM.
    ASSERT_EQ(output.samples[0].size(), 6u * 88200u);

    // The first bar plays dry; the second bar's note repeats change the sound.
    const StereoAudio loop = synthesizeDrumLoop(44100, 120.0, 6);
    ASSERT_EQ(loop.frames(), output.samples[0].size());
    EXPECT_TRUE(
        std::equal(loop.left.begin(), loop.left.begin() + 88200, output.samples[0].begin()));
    EXPECT_FALSE(std::equal(loop.left.begin() + 88200, loop.left.begin() + 2 * 88200,
                            output.samples[0].begin() + 88200));

    cairo_surface_t* picture =
        cairo_image_surface_create_from_png((folder / "kestra-demo.png").c_str());
    EXPECT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture), 1400);
    EXPECT_EQ(cairo_image_surface_get_height(picture), 640);
    cairo_surface_destroy(picture);
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"in.wav", "kestra-demo.png", "kestra-demo.wav"}));
}

// The editor pictured without a screen, at the parameters the command line set: the window the
// host would show (400 x 275), with the Position knob (at 231, 110, 48 x 48 in the Default
// layout) turned and everything else as before.
TEST_F(RenderProgram, SnapshotPicturesTheEditorAtTheGivenParameters) {
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;
    };
    auto snapshot = [&](const std::string& position, const std::string& name) {
        const ProgramRun run = runRender({"--set", "3=" + position, "--snapshot", name}, folder);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        Picture picture;
        cairo_surface_t* surface = cairo_image_surface_create_from_png((folder / name).c_str());
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(surface);
            picture.width = cairo_image_surface_get_width(surface);
            picture.height = cairo_image_surface_get_height(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x) {
                    uint32_t pixel;
                    std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
                    picture.pixels.push_back(pixel & 0xFFFFFF);
                }
        }
        cairo_surface_destroy(surface);
        return picture;
    };
    const Picture low = snapshot("0", "low.png");
    const Picture high = snapshot("1", "high.png");
    ASSERT_EQ(low.width, 400);
    ASSERT_EQ(low.height, 275);
    ASSERT_EQ(high.pixels.size(), low.pixels.size());
    int changedInKnob = 0;
    int changedElsewhere = 0;
    for (int y = 0; y < 275; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool changed = low.pixels[y * 400 + x] != high.pixels[y * 400 + x];
            const bool inKnob = x >= 231 && x < 279 && y >= 110 && y < 158;
            (inKnob ? changedInKnob : changedElsewhere) += changed;
        }
    EXPECT_GT(changedInKnob, 20) << "the knob's handle moved";
    EXPECT_EQ(changedElsewhere, 0);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"high.png", "in.wav", "low.png"}));
}

} // namespace

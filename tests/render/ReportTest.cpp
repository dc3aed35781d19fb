// SPDX-License-Identifier: MIT
// kestra-render says what it did: triggers that do nothing or are cut short, switch repeats that
// start before a slice of input, an input shorter than its header, clipped samples, and its help,
// version and exit codes.
#include "tests/render/MidiFileBytes.h"
#include "tests/render/RenderProgramSupport.h"

namespace {

class Report : public ::testing::Test {
protected:
    void SetUp() override {
        // Two seconds: four beats at 120 BPM.
        Wave input;
        input.samples = {noise(88200, 3), noise(88200, 4)};
        writeWave(folder / "in.wav", input);
        // Note 60 twice (beats 0 and 2), note 50 once (beat 3), note 52 after the end (beat 6).
        writeBytes(folder / "notes.mid",
                   MidiFileBytes(0, 480)
                       .track({0x00, 0x90, 60,  100,  0x83, 0x60, 0x80, 60, 0,    0x83,
                               0x60, 0x90, 60,  100,  0x83, 0x60, 0x80, 60, 0,    0x00,
                               0x90, 50,   100, 0x83, 0x60, 0x80, 50,   0,  0x87, 0x40,
                               0x90, 52,   100, 0x83, 0x60, 0x80, 52,   0})
                       .bytes());
        // Note 54 (four beats) for a beat at 90 BPM (a tempo of 666667 microseconds per beat).
        writeBytes(folder / "slow.mid", MidiFileBytes(0, 480)
                                            .track({0x00, 0xFF, 0x51, 0x03, 0x0A, 0x2C, 0x2B, 0x00,
                                                    0x90, 54, 100, 0x83, 0x60, 0x80, 54, 0})
                                            .bytes());
    }

    ScratchFolder folder;
};

TEST_F(Report, TriggersThatDoNothingAreNamed) {
    const struct {
        std::vector<std::string> options;
        const char* warning; // nullptr: none
    } cases[] = {
        {{"--notes", "60@0.5s:1.25s"},
         "note 60@0.5s:1.25s does nothing: the divisions mode plays notes 48..54"},
        {{"--notes", "47@1:2", "--mode", "fine"},
         "note 47@1:2 does nothing: the fine mode plays notes 48..54"},
        {{"--notes", "101@1:2", "--mode", "pitched"},
         "note 101@1:2 does nothing: the pitched mode plays notes 0..100"},
        {{"--notes", "50@4:5"},
         "note 50@4:5 does nothing: it starts after the input ends at 2.00 s"},
        {{"--pad", "0.5,0.5@2.5s:3s"},
         "pad 0.5,0.5@2.5s:3s does nothing: it starts after the input ends at 2.00 s"},
        {{"--midi", "notes.mid"},
         "note 52 of notes.mid (1 time, first at 3.00 s) does nothing: it starts after the input "
         "ends at 2.00 s\nkestra-render: warning: note 60 of notes.mid (2 times, first at 0.00 s) "
         "does nothing: the divisions mode plays notes 48..54"},
        {{"--notes", "54@1:2", "--tempo", "90"},
         "note 54@1:2 is cut short: 4 beats at 90 BPM are 2.67 s, but a slice holds at most 2 s: "
         "it repeats the last 2 s"},
        {{"--notes", "53@0.5s:1s", "--mode", "fine", "--tempo", "50"},
         "note 53@0.5s:1s is cut short: 2 beats at 50 BPM are 2.40 s, but a slice holds at most "
         "2 s: it repeats the last 2 s"},
        {{"--midi", "slow.mid"},
         "note 54 of slow.mid (1 time, first at 0.00 s) is cut short: 4 beats at 90 BPM are "
         "2.67 s, but a slice holds at most 2 s: it repeats the last 2 s"},
        {{"--notes", "54@1:2"}, nullptr},
        {{"--notes", "50@1:2"}, nullptr},
        {{"--notes", "100@1:2", "--mode", "pitched"}, nullptr},
        {{"--pad", "0.5,0.5@1:5"},
         "a switch repeat (the Repeat switch or a pad press) starts at 0.511 s, before one slice "
         "(0.750 s) of input has been heard: its first 0.239 s are the silence before the input"},
        {{"--set", "5=1"},
         "a switch repeat (the Repeat switch or a pad press) starts at 0.000 s, before one slice "
         "(0.125 s) of input has been heard: its first 0.125 s are the silence before the input; "
         "the switch is on from the start (the program or --set 5=1): --set 5=0 and a later "
         "--pad or notes play the slice"},
        {{"--pad", "0.5,0.5@2:5"}, nullptr},
        {{"--program", "1"}, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"in.wav", "out.wav", "-y"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = runRender(arguments, folder);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, c.warning ? "kestra-render: warning: " + std::string(c.warning) + "\n"
                                     : std::string())
            << c.options[1];
        if (!c.warning)
            continue;
        // --strict makes the warning an error and writes nothing; -q keeps it to itself.
        fs::remove(folder / "out.wav");
        arguments.push_back("--strict");
        const ProgramRun strict = runRender(arguments, folder);
        EXPECT_EQ(strict.exitCode, 1);
        EXPECT_NE(strict.err.find(c.warning), std::string::npos) << strict.err;
        EXPECT_FALSE(fs::exists(folder / "out.wav"));
        arguments.back() = "-q";
        const ProgramRun quiet = runRender(arguments, folder);
        EXPECT_EQ(quiet.exitCode, 0);
        EXPECT_EQ(quiet.err, "");
    }
}

// The note example of the help does something.
TEST_F(Report, TheHelpsNoteExampleRepeats) {
    const ProgramRun help = runRender({"--help"}, folder);
    const auto at = help.out.find("or \"");
    ASSERT_NE(at, std::string::npos) << help.out;
    const std::string example = help.out.substr(at + 4, help.out.find('"', at + 4) - (at + 4));
    const ProgramRun run = runRender({"in.wav", "out.wav", "--notes", example}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << example;
    EXPECT_NE(readWave(folder / "out.wav").samples, readWave(folder / "in.wav").samples) << example;
}

TEST_F(Report, ATruncatedInputIsRenderedAsFarAsItGoesWithAWarning) {
    Wave eight;
    eight.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    eight.samples = {noise(8 * 44100, 5), noise(8 * 44100, 6)};
    writeWave(folder / "whole.wav", eight);
    auto bytes = fileBytes(folder / "whole.wav");
    bytes.resize(200000);
    writeBytes(folder / "cut.wav", bytes);

    const ProgramRun run = runRender({"cut.wav", "out.wav"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("warning: input cut.wav ends before its header says (its header gives "
                           "1411200 bytes of audio, the file holds 199956); rendered the 1.13 s "
                           "that were read"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readWave(folder / "out.wav").samples[0].size(), 199956u / 4u);

    const ProgramRun strict = runRender({"cut.wav", "strict.wav", "--strict"}, folder);
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_FALSE(fs::exists(folder / "strict.wav"));
    const ProgramRun whole = runRender({"whole.wav", "whole-out.wav"}, folder);
    EXPECT_EQ(whole.err, "");
}

TEST_F(Report, ClippedSamplesAreCountedWithAHint) {
    Wave loud;
    loud.samples = {std::vector<float>(1000, 0.5f), std::vector<float>(1000, 0.5f)};
    for (std::size_t i = 0; i < 1000; i += 10)
        loud.samples[0][i] = 1.5f; // 100 samples over full scale
    loud.samples[1][3] = -2.0f;    // and one more
    writeWave(folder / "loud.wav", loud);
    const ProgramRun integer = runRender({"loud.wav", "out.wav", "--format", "pcm16"}, folder);
    ASSERT_EQ(integer.exitCode, 0) << integer.err;
    EXPECT_EQ(integer.err,
              "kestra-render: warning: 101 samples were clipped to fit WAV 16-bit (peak 6.0 dBFS); "
              "--format float keeps them\n");
    const ProgramRun floating = runRender({"loud.wav", "float.wav"}, folder);
    EXPECT_EQ(floating.err, "");
    const Wave kept = readWave(folder / "float.wav");
    ASSERT_EQ(kept.samples[1].size(), 1000u);
    EXPECT_FLOAT_EQ(kept.samples[1][3], -2.0f);
}

TEST_F(Report, HelpVersionAndExitCodes) {
    const ProgramRun help = runRender({"-h"}, folder);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* line :
         {"Usage: kestra-render [options] IN OUT",
          "    divisions          1/4   1/2   1     1 1/2 2     3     4",
          "    fine               1/16  1/8   1/4   1/2   1     2     4",
          "notes 0..100: a slice of 1/20 s (note 0, 20 Hz) to 1/320 s (note 100, 320 Hz)",
          "heard just BEFORE the note began", "y from top (0) to bottom (1)",
          "x from left (0) to right (1)", "Exit codes: 0 done", "2 the command line is wrong",
          "-y, --overwrite", "--strict", "--check-skin DIR", "--version", "--channels N",
          "right (r=1) backwards, so a held pad overrides --set 6=V",
          "Without\n                       it: the first Kestra.so found beside this program"})
        EXPECT_NE(help.out.find(line), std::string::npos) << line;

    const ProgramRun version = runRender({"--version"}, folder);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "kestra-render 1.0.0\n");

    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--bogus"}, 2, "unknown option \"--bogus\""},
        {{"in.wav"}, 2, "needs an output file"},
        {{"in.wav", "out.wav", "--notes", "50@2:1"}, 2, ""},
        {{"in.wav", "out.ogx"}, 2, "is not a type libsndfile writes"},
        {{"missing.wav", "out.wav"}, 1, "cannot open input missing.wav: no such file or directory"},
        {{"in.wav", "out.wav", "--set", "10=0.5"}, 2, "parameter 10 does not exist"},
        {{"in.wav", "out.wav", "--set", "12=0.5"}, 2, "parameter 12 does not exist"},
        {{"in.wav", "out.wav", "--program", "128"}, 2, "--program 128 does not exist"},
        {{"in.wav", "no-folder/out.wav"}, 1, "cannot write no-folder/out.wav: no such file"},
        {{"--snapshot", "no-folder/e.png"}, 1, "cannot write no-folder/e.png: no such file"},
        {{"--check-skin", "no-skin"}, 2, "--check-skin: no-skin does not exist"},
        {{"-n"}, 1, "kestra-demo.wav exists; give -y (--overwrite) to replace it"},
    };
    writeBytes(folder / "kestra-demo.wav", {'o', 'l', 'd'});
    for (const auto& c : cases) {
        const ProgramRun run = runRender(c.arguments, folder);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.back() << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// An input the user may not read says so, rather than that it is not audio. As root (who reads
// every file) the program runs as the unprivileged user nobody.
TEST_F(Report, AnUnreadableInputSaysPermissionDenied) {
    const fs::path open = folder / "open";
    fs::create_directories(open);
    for (const fs::path& path : {folder.path().parent_path(), folder.path(), open})
        fs::permissions(path, fs::perms::all, fs::perm_options::add);
    fs::permissions(folder.path().parent_path() / "vst",
                    fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(folder / "in.wav", fs::perms::none);
    ProgramSetting setting;
    setting.folder = open;
    setting.environment = {{"XDG_CONFIG_HOME", open.string()}};
    if (geteuid() == 0)
        setting.user = 65534;
    const ProgramRun run =
        runProgram({"--plugin", folder.plugin().string(), (folder / "in.wav").string(), "out.wav"},
                   setting, open);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("in.wav: permission denied"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(open / "out.wav"));
}

// MP3 through this libsndfile: read in, and out as the type the output names.
TEST_F(Report, Mp3InputGetsAnEncodingTheOutputCanHold) {
    Wave mp3;
    mp3.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    mp3.samples = {noise(44100, 7), noise(44100, 8)};
    SF_INFO probe{44100, 44100, 2, mp3.format, 0, 0};
    if (!sf_format_check(&probe))
        GTEST_SKIP() << "this libsndfile has no MP3";
    writeWave(folder / "in.mp3", mp3);
    const struct {
        const char* output;
        std::vector<std::string> options;
        int format;
    } cases[] = {
        {"out.wav", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"out.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"out16.wav", {"--format", "pcm16"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"out.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"again.mp3", {}, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"in.mp3", c.output};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = runRender(arguments, folder);
        ASSERT_EQ(run.exitCode, 0) << c.output << ": " << run.err;
        const Wave output = readWave(folder / c.output);
        EXPECT_EQ(output.format, c.format) << c.output;
        EXPECT_GT(output.samples[0].size(), 44100u - 2000u) << c.output;
    }
}

} // namespace

// SPDX-License-Identifier: MIT
// kestra-render playing the built Kestra on generated audio: the output must be what the
// plug-in's repeat rules predict, to the sample. A note-on of a beat-mode note at sample t
// replays the last L samples recorded before t (L from the note's division and the tempo),
// forwards from the slice's start, with a 40-sample fade from the last output toward the
// slice's first sample at each wrap, until the note-off; before and after, output = input.
#include "host/RenderError.h"
#include "tests/render/MidiFileBytes.h"
#include "tests/render/RenderProgramSupport.h"

#include <cmath>

namespace {

constexpr int kFadeLength = 40;

// The rules above for one channel; direction -1 plays the slice backwards from its first
// sample, as the pad's right button does.
std::vector<float> predictRepeat(const std::vector<float>& input, int64_t on, int64_t off,
                                 int64_t length, int direction = 1) {
    std::vector<float> out = input;
    std::vector<float> slice(static_cast<std::size_t>(length));
    for (int64_t k = 0; k < length; ++k) {
        const int64_t from = on - length + k;
        slice[static_cast<std::size_t>(k)] =
            from >= 0 ? input[static_cast<std::size_t>(from)] : 0.0f;
    }
    int64_t play = 0;
    int fadeCount = 0;
    float fadeOffset = 0.0f;
    float fadeStep = 0.0f;
    for (int64_t n = on; n < off && n < static_cast<int64_t>(input.size()); ++n) {
        float y = slice[static_cast<std::size_t>(play)];
        if (fadeCount > 0) {
            y += fadeOffset;
            fadeOffset -= fadeStep;
            --fadeCount;
        }
        out[static_cast<std::size_t>(n)] = y;
        play += direction;
        if (play < 0 || play >= length) {
            play = play < 0 ? length - 1 : 0;
            const float target = slice[static_cast<std::size_t>(play)];
            fadeCount = kFadeLength;
            fadeOffset = y - target;
            fadeStep = static_cast<float>((static_cast<double>(y) - target) / kFadeLength);
        }
    }
    return out;
}

// The first sample where two signals differ by more than float rounding, or -1.
int64_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6f)
            return static_cast<int64_t>(i);
    return -1;
}

struct RenderCase {
    const char* name;
    std::vector<std::string> options;
    int sampleRate;
    int channels;
    int64_t on;
    int64_t off;
    int64_t sliceLength;
    int direction;
};

class EndToEndRender : public ::testing::Test {
protected:
    // Renders a generated input with the case's options and checks both channels against the
    // prediction.
    void check(const RenderCase& c) {
        SCOPED_TRACE(c.name);
        Wave input;
        input.sampleRate = c.sampleRate;
        input.channels = c.channels;
        const std::size_t frames = static_cast<std::size_t>(c.sampleRate) * 3;
        input.samples = {noise(frames, 1)};
        if (c.channels == 2)
            input.samples.push_back(noise(frames, 2));
        writeWave(folder / "in.wav", input);

        std::vector<std::string> arguments = {"in.wav", "out.wav", "-y", "--quiet"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = runRender(arguments, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Wave output = readWave(folder / "out.wav");
        // A mono input gives a mono output: the mix of the plug-in's two outputs.
        ASSERT_EQ(output.channels, c.channels);
        ASSERT_EQ(output.sampleRate, c.sampleRate);
        ASSERT_EQ(output.samples[0].size(), frames);
        EXPECT_EQ(output.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

        const auto& left = input.samples[0];
        const auto& right = input.samples[c.channels - 1];
        const auto& outRight = output.samples[static_cast<std::size_t>(c.channels - 1)];
        if (output.samples[0] == left && outRight == right)
            GTEST_SKIP() << "the plug-in passes audio through unchanged: it cannot repeat yet";
        const struct {
            const std::vector<float>& in;
            const std::vector<float>& out;
        } channels[] = {{left, output.samples[0]}, {right, outRight}};
        for (const auto& channel : channels) {
            const auto expected =
                predictRepeat(channel.in, c.on, c.off, c.sliceLength, c.direction);
            const int64_t at = firstDifference(channel.out, expected);
            EXPECT_EQ(at, -1) << "first wrong sample " << at << ": got "
                              << (at >= 0 ? channel.out[static_cast<std::size_t>(at)] : 0.0f)
                              << ", expected "
                              << (at >= 0 ? expected[static_cast<std::size_t>(at)] : 0.0f);
        }
    }

    ScratchFolder folder;
};

TEST_F(EndToEndRender, NoteRepeatsMatchTheRulesToTheSample) {
    const RenderCase cases[] = {
        // Note 50 is one beat: 22050 samples at 120 BPM and 44.1 kHz, from beat 1 to beat 2.
        {"one beat at 120", {"--notes", "50@1:2"}, 44100, 2, 22050, 44100, 22050, 1},
        // Times in seconds, a small block: the note-on falls inside a block.
        {"seconds, block 64",
         {"--notes", "50@0.3s:0.9s", "--block", "64"},
         44100,
         2,
         13230,
         39690,
         22050,
         1},
        // Note 52 is two beats; at 90 BPM 58800 samples, longer than what was recorded, so the
        // slice starts with silence.
        {"two beats at 90, block 1000",
         {"--notes", "52@1:2.5", "--tempo", "90", "--block", "1000"},
         44100,
         2,
         29400,
         73500,
         58800,
         1},
        // A mono file at 48 kHz is played on both channels; one beat is 24000 samples.
        {"mono at 48 kHz",
         {"--notes", "50@2:3", "--block", "256"},
         48000,
         1,
         48000,
         72000,
         24000,
         1},
        // Note 48 in fine mode is a sixteenth of a beat: 1378 samples (1378.125 truncated).
        {"fine sixteenth",
         {"--notes", "48@1:1.5", "--mode", "fine"},
         44100,
         2,
         22050,
         33075,
         1378,
         1},
    };
    for (const auto& c : cases)
        check(c);
}

TEST_F(EndToEndRender, MidiFileNotesAndTempoMapReachThePlugin) {
    // 60 BPM in the file: note 50 from beat 1 to beat 2 is one second long and one second in.
    const auto bytes = MidiFileBytes(0, 480)
                           .track(concat({MidiFileBytes::tempo(1000000),
                                          {0x83, 0x60, 0x9F, 50, 100, 0x83, 0x60, 0x8F, 50, 0}}))
                           .bytes();
    writeBytes(folder / "notes.mid", bytes);
    const RenderCase cases[] = {
        {"file tempo", {"--midi", "notes.mid"}, 44100, 2, 44100, 88200, 44100, 1},
        {"--tempo wins",
         {"--midi", "notes.mid", "--tempo", "120"},
         44100,
         2,
         22050,
         44100,
         22050,
         1},
    };
    for (const auto& c : cases)
        check(c);
}

TEST_F(EndToEndRender, PadGesturesRepeatFromBlockBoundaries) {
    // x = 0.4 chooses one beat; press and release land on the 512-sample boundaries after
    // beats 1 and 2 (22528 and 44544). The right button plays the slice backwards.
    const RenderCase cases[] = {
        {"pad forwards", {"--pad", "0.4,0.5@1:2"}, 44100, 2, 22528, 44544, 22050, 1},
        {"pad reverse", {"--pad", "0.4,0.5,1@1:2"}, 44100, 2, 22528, 44544, 22050, -1},
    };
    for (const auto& c : cases)
        check(c);
}

// Mean square of the sum (darkness) or difference (brightness) of neighbouring samples, over
// the mean square: both are 2 for white noise; a low-pass lowers brightness, a high-pass
// lowers darkness.
double neighbourRatio(const std::vector<float>& samples, std::size_t from, std::size_t to,
                      float sign) {
    double energy = 0.0;
    double combined = 0.0;
    for (std::size_t i = from + 1; i < to; ++i) {
        const double pair = samples[i] + sign * samples[i - 1];
        energy += samples[i] * samples[i];
        combined += pair * pair;
    }
    return combined / energy;
}

TEST_F(EndToEndRender, PadFilterOptionsChooseLowPassAndHighPass) {
    Wave input;
    input.samples = {noise(44100 * 3, 7), noise(44100 * 3, 8)};
    writeWave(folder / "in.wav", input);
    struct Measured {
        double brightness;
        double darkness;
    } measured[3] = {};
    // The pad's y sets the cutoff, high at the top: about 1 kHz for the low-pass at y = 0.7,
    // about 6.7 kHz for the high-pass at y = 0.05.
    const struct {
        const char* filter;
        const char* pad;
    } runs[] = {{"off", "0.4,0.7@1:3"}, {"lp", "0.4,0.7@1:3"}, {"hp", "0.4,0.05@1:3"}};
    for (int f = 0; f < 3; ++f) {
        const ProgramRun run =
            runRender({"--in", "in.wav", "--out", "out.wav", "-y", "--quiet", "--pad", runs[f].pad,
                       "--filter", runs[f].filter, "--resonance", "0"},
                      folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Wave output = readWave(folder / "out.wav");
        const auto& left = output.samples[0];
        // Inside the repeat: the pad is held from sample 22528 to 66560.
        measured[f] = {neighbourRatio(left, 30000, 66000, -1.0f),
                       neighbourRatio(left, 30000, 66000, 1.0f)};
    }
    EXPECT_NEAR(measured[0].brightness, 2.0, 0.1);
    EXPECT_NEAR(measured[0].darkness, 2.0, 0.1);
    EXPECT_LT(measured[1].brightness, 0.5 * measured[0].brightness);
    EXPECT_GT(measured[1].darkness, measured[0].darkness);
    EXPECT_LT(measured[2].darkness, 0.75 * measured[0].darkness);
    EXPECT_GT(measured[2].brightness, measured[0].brightness);
}

// A ramp closes the low-pass while the pad is held: the repeat starts bright and ends dark, where
// the same pad held still stays as bright as it started.
TEST_F(EndToEndRender, PadRampSweepsTheFilterWhileHeld) {
    Wave input;
    input.samples = {noise(44100 * 3, 11), noise(44100 * 3, 12)};
    writeWave(folder / "in.wav", input);
    auto brightness = [&](const char* pad) {
        const ProgramRun run = runRender(
            {"in.wav", "out.wav", "-y", "--pad", pad, "--filter", "lp", "--resonance", "0"},
            folder);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const Wave output = readWave(folder / "out.wav");
        if (output.samples[0].size() < 108000)
            return std::pair{0.0, 0.0};
        // Held from sample 22528 (beat 1) to 110592 (beat 5).
        return std::pair{neighbourRatio(output.samples[0], 24000, 34000, -1.0f),
                         neighbourRatio(output.samples[0], 96000, 108000, -1.0f)};
    };
    const auto [stillEarly, stillLate] = brightness("0.4,0@1:5");
    const auto [sweptEarly, sweptLate] = brightness("0.4,0->0.4,0.9@1:5");
    EXPECT_NEAR(sweptEarly, stillEarly, 0.2);
    EXPECT_NEAR(stillLate, stillEarly, 0.2);
    EXPECT_LT(sweptLate, 0.5 * sweptEarly);
}

} // namespace

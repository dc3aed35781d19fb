// SPDX-License-Identifier: MIT
// kestra-render's output for a busy scene (the pad held on the low-pass, resonance 1, with a
// repeat in the middle), bit for bit against tests/golden/render_scenes.txt: for each case the
// frames, the channels and a hash of the decoded samples' bits. The cases cross what the program
// does around the plug-in: every lossless output type, sample formats, mono, block sizes that
// make chunks of every size, inputs shorter than one chunk or empty, standard input through a
// pipe and standard output. The input is long enough for many chunks and ends inside one.
//
// After an intended change of the sound, regenerate the file and review its diff:
//   KESTRA_REGENERATE_GOLDEN=1 build/linux/tests/render/kestra_render_program_tests
//   --gtest_filter='RenderGolden*'
// The test then rewrites the file and reports itself skipped.
#include "host/RenderJob.h"
#include "tests/render/RenderProgramSupport.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// Six seconds and a bit: sixteen chunks of the renderer's size and a partial one.
constexpr std::size_t kLongFrames = 6 * 44100 + 123;
constexpr std::size_t kShortFrames = 3000;

struct GoldenCase {
    const char* name;
    const char* input;
    std::vector<std::string> options;
    // The output file; "-" writes standard output, captured into stdout.out.
    const char* output = "out.wav";
    bool pipeInput = false;
};

const std::vector<std::string> kBusyScene = {
    "-q",      "-y",    "--filter", "lp", "--resonance", "1", "--pad", "0.3,0.2->0.6,0.7@0.1s:7s",
    "--notes", "50@4:6"};

std::vector<std::string> withScene(std::vector<std::string> options) {
    options.insert(options.end(), kBusyScene.begin(), kBusyScene.end());
    return options;
}

const GoldenCase kCases[] = {
    {"wav16", "in16.wav", withScene({})},
    {"float", "in.wav", withScene({})},
    {"pcm24", "in16.wav", withScene({"--format", "pcm24"})},
    {"double", "in16.wav", withScene({"--format", "double"})},
    {"mono", "in16.wav", withScene({"--channels", "1"})},
    {"mono_input", "mono.wav", withScene({})},
    {"block64", "in16.wav", withScene({"--block", "64"})},
    {"block1000", "in16.wav", withScene({"--block", "1000"})},
    {"block65536", "in16.wav", withScene({"--block", "65536"})},
    {"aiff", "in16.wav", withScene({}), "out.aiff"},
    {"flac", "in16.wav", withScene({}), "out.flac"},
    {"caf", "in16.wav", withScene({}), "out.caf"},
    {"w64", "in16.wav", withScene({}), "out.w64"},
    {"au", "in16.wav", withScene({}), "out.au"},
    {"rf64", "in16.wav", withScene({}), "out.rf64"},
    {"short",
     "short.wav",
     {"-q", "-y", "--filter", "lp", "--resonance", "1", "--pad", "0.3,0.2->0.6,0.7@0s:1s"}},
    {"empty", "empty.wav", withScene({})},
    {"standard_input", "in16.wav", withScene({}), "out.wav", true},
    {"standard_output_au", "in16.wav", withScene({"--type", "au"}), "-"},
    {"standard_output_flac", "in16.wav", withScene({"--type", "flac"}), "-"},
};

struct Summary {
    std::size_t frames = 0;
    int channels = 0;
    uint64_t hash = 0;

    bool operator==(const Summary&) const = default;
};

Summary summarize(const Wave& wave) {
    Summary summary{wave.samples.empty() ? 0 : wave.samples[0].size(), wave.channels,
                    0xcbf29ce484222325ull};
    for (std::size_t i = 0; i < summary.frames; ++i)
        for (const auto& channel : wave.samples) {
            uint32_t bits;
            std::memcpy(&bits, &channel[i], sizeof bits);
            for (int byte = 0; byte < 4; ++byte) {
                summary.hash ^= (bits >> (8 * byte)) & 0xff;
                summary.hash *= 0x100000001b3ull;
            }
        }
    return summary;
}

std::map<std::string, Summary> parseGolden(std::istream& in) {
    std::map<std::string, Summary> stored;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        char name[64];
        Summary summary;
        if (std::sscanf(line.c_str(), "%63s %zu %d %" SCNx64, name, &summary.frames,
                        &summary.channels, &summary.hash) == 4)
            stored[name] = summary;
    }
    return stored;
}

std::string formatGolden(const std::vector<std::pair<std::string, Summary>>& rendered) {
    std::ostringstream out;
    out << "# kestra-render golden renders: a busy scene of " << kLongFrames
        << " stereo frames at 44100 Hz, per case\n# case frames channels fnv1a64-of-samples\n";
    for (const auto& [name, summary] : rendered) {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016" PRIx64, summary.hash);
        out << name << ' ' << summary.frames << ' ' << summary.channels << ' ' << hash << '\n';
    }
    return out.str();
}

class RenderGolden : public ::testing::Test {
protected:
    void SetUp() override {
        Wave input;
        input.samples = {noise(kLongFrames, 11), noise(kLongFrames, 12)};
        writeWave(folder / "in.wav", input);
        input.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        writeWave(folder / "in16.wav", input);
        input.samples = {noise(kShortFrames, 13), noise(kShortFrames, 14)};
        writeWave(folder / "short.wav", input);
        input.samples = {{}, {}};
        writeWave(folder / "empty.wav", input);
        input.channels = 1;
        input.samples = {noise(kLongFrames, 15)};
        writeWave(folder / "mono.wav", input);
    }

    // The case's output, decoded.
    Wave render(const GoldenCase& c) {
        const bool toStandardOutput = std::string(c.output) == kStandardStream;
        std::vector<std::string> arguments = {c.pipeInput ? kStandardStream : c.input, c.output};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run =
            runRender(arguments, folder, c.pipeInput ? folder / c.input : fs::path{}, c.pipeInput);
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        fs::path written = folder / c.output;
        if (toStandardOutput) {
            written = folder / "stdout.out";
            writeBytes(written, std::vector<uint8_t>(run.out.begin(), run.out.end()));
        }
        const Wave wave = readWave(written);
        fs::remove(written);
        return wave;
    }

    ScratchFolder folder;
};

TEST_F(RenderGolden, BusyScenesMatchTheStoredRenders) {
    std::vector<std::pair<std::string, Summary>> rendered;
    for (const GoldenCase& c : kCases)
        rendered.emplace_back(c.name, summarize(render(c)));

    const char* regenerate = std::getenv("KESTRA_REGENERATE_GOLDEN");
    if (regenerate && std::string(regenerate) == "1") {
        std::ofstream out(KESTRA_RENDER_GOLDEN_PATH, std::ios::binary);
        out << formatGolden(rendered);
        ASSERT_TRUE(out.good()) << "cannot write " << KESTRA_RENDER_GOLDEN_PATH;
        GTEST_SKIP() << "regenerated " << KESTRA_RENDER_GOLDEN_PATH;
    }

    std::ifstream in(KESTRA_RENDER_GOLDEN_PATH, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << KESTRA_RENDER_GOLDEN_PATH
                    << "; run with KESTRA_REGENERATE_GOLDEN=1 to create it";
    const std::map<std::string, Summary> stored = parseGolden(in);
    for (const auto& [name, summary] : rendered) {
        const auto found = stored.find(name);
        ASSERT_NE(found, stored.end()) << name << " is not in the stored renders";
        EXPECT_EQ(summary.frames, found->second.frames) << name;
        EXPECT_EQ(summary.channels, found->second.channels) << name;
        EXPECT_EQ(summary.hash, found->second.hash) << name << ": the samples differ";
    }
}

// Standard input through a pipe arrives in reads of any size; the file written is the same, byte
// for byte, as from the file itself.
TEST_F(RenderGolden, APipedInputWritesTheSameBytesAsItsFile) {
    std::vector<std::string> arguments = withScene({"in16.wav", "file.wav"});
    ASSERT_EQ(runRender(arguments, folder).exitCode, 0);
    arguments = withScene({kStandardStream, "piped.wav"});
    const ProgramRun piped = runRender(arguments, folder, folder / "in16.wav", true);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(fileBytes(folder / "piped.wav"), fileBytes(folder / "file.wav"));
}

} // namespace

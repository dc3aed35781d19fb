// SPDX-License-Identifier: MIT
// kestra-render with the VST 3 bundle: the same job renders the same samples, with the same
// warnings, as through the VST 2 module; what only VST 2 offers (banks, program files, the editor's
// picture) is refused.
#include "tests/render/RenderProgramSupport.h"

#include <cstring>

namespace {

class Vst3Render : public ::testing::Test {
protected:
    void SetUp() override {
        Wave input;
        input.samples = {noise(4 * 44100, 3), noise(4 * 44100, 4)};
        writeWave(scratch / "in.wav", input);
        // The bundle as built, copied so that the test sees its own skins and layout.
        fs::copy(KESTRA_VST3_BUNDLE, bundle, fs::copy_options::recursive);
    }

    ScratchFolder scratch;
    const fs::path bundle = scratch.path().parent_path() / "vst" / "Kestra.vst3";
};

TEST_F(Vst3Render, TheBundleRendersWhatTheVst2ModuleRenders) {
    const std::vector<std::vector<std::string>> jobs = {
        {"--notes", "50@1:2,52@2.5:3", "--mode", "fine"},
        {"--pad", "0.3,0.6->0.9,0.1@0.5:2.5", "--filter", "lp", "--resonance", "0.7"},
        {"--notes", "60@0.5:3", "--mode", "pitched", "--set", "6=1", "--block", "100"},
        {"--program", "4", "--set", "5=1"}, // warned of: the switch is on from the start
    };
    int job = 0;
    for (const auto& options : jobs) {
        const std::string name = std::to_string(job++);
        std::string vst2Warnings;
        for (const std::string format : {"vst2", "vst3"}) {
            std::vector<std::string> arguments = options;
            if (format == "vst3")
                arguments.insert(arguments.begin(), {"--plugin", bundle.string()});
            arguments.insert(arguments.end(), {"in.wav", format + "-" + name + ".wav"});
            const ProgramRun run = runRender(arguments, scratch);
            ASSERT_EQ(run.exitCode, 0) << format << " " << name << ": " << run.err;
            if (format == "vst2") {
                vst2Warnings = run.err;
            } else {
                EXPECT_EQ(run.err, vst2Warnings) << "the same warnings, job " << name;
            }
        }
        EXPECT_EQ(vst2Warnings.find("a switch repeat") != std::string::npos,
                  options[0] == "--program")
            << vst2Warnings;
        // The samples, bit for bit (the files' own headers carry the time they were written).
        const Wave vst2 = readWave(scratch / ("vst2-" + name + ".wav"));
        const Wave vst3 = readWave(scratch / ("vst3-" + name + ".wav"));
        ASSERT_EQ(vst2.samples.size(), 2u);
        ASSERT_EQ(vst3.samples.size(), 2u);
        for (std::size_t c = 0; c < 2; ++c) {
            ASSERT_FALSE(vst2.samples[c].empty());
            ASSERT_EQ(vst3.samples[c].size(), vst2.samples[c].size());
            EXPECT_EQ(std::memcmp(vst3.samples[c].data(), vst2.samples[c].data(),
                                  vst2.samples[c].size() * sizeof(float)),
                      0)
                << "job " << name << ", channel " << c;
        }
        // The job does something: the output is not the input.
        EXPECT_NE(readWave(scratch / ("vst2-" + name + ".wav")).samples,
                  readWave(scratch / "in.wav").samples)
            << "job " << name;
    }
}

TEST_F(Vst3Render, OptionsOfVst2AloneAreRefused) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--save-bank", "bank.fxb"},
          std::vector<std::string>{"--snapshot", "editor.png"}}) {
        std::vector<std::string> arguments = {"--plugin", bundle.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.insert(arguments.end(), {"in.wav", "out.wav"});
        const ProgramRun run = runRender(arguments, scratch);
        EXPECT_EQ(run.exitCode, 1) << options[0];
        EXPECT_NE(run.err.find("VST 3"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(scratch / "out.wav")) << options[0];
    }
}

} // namespace

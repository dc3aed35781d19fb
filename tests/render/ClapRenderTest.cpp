// SPDX-License-Identifier: MIT
// kestra-render with --plugin Kestra.clap: the CLAP binary, driven through the renderer's VST 2
// side by its CLAP face (host/ClapEffect.h), renders exactly what the VST 2 binary renders, and
// banks move between the two.
#include "tests/render/RenderProgramSupport.h"

#include <fstream>
#include <iterator>

namespace {

std::vector<char> fileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class ClapRender : public ::testing::Test {
protected:
    void SetUp() override {
        Wave input;
        input.samples = {noise(132300, 21), noise(132300, 22)};
        writeWave(folder / "in.wav", input);
    }

    // Renders in.wav into name through the plug-in; answers the output's samples (the file's
    // bytes differ between runs: the float WAV's peak chunk carries the time of writing).
    std::vector<std::vector<float>> render(const char* plugin, const std::string& name,
                                           std::vector<std::string> options) {
        std::vector<std::string> arguments = {"--plugin", plugin, "--in",    "in.wav",
                                              "--out",    name,   "--quiet", "-y"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ProgramRun run = runRender(arguments, folder);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return readWave(folder / name).samples;
    }

    ScratchFolder folder;
};

TEST_F(ClapRender, TheClapBinaryRendersWhatTheVst2BinaryRenders) {
    const std::vector<std::vector<std::string>> scenes = {
        {},
        {"--notes", "50@1:1.5,53@2:3"},
        {"--notes", "60@0.5:2", "--mode", "pitched"},
        {"--pad", "0.4,0.5@1:2", "--filter", "lp", "--resonance", "0.7"},
        {"--pad", "0.2,0.9,1@0.5:2.5", "--filter", "hp", "--tempo", "96"},
        {"--pad", "0.1,0.1->0.9,0.9@1:3", "--mode", "fine", "--block", "100"},
    };
    const auto dry = render(KESTRA_PLUGIN_PATH, "dry.wav", {});
    for (const auto& scene : scenes) {
        const auto vst = render(KESTRA_PLUGIN_PATH, "vst.wav", scene);
        const auto clap = render(KESTRA_CLAP_PATH, "clap.wav", scene);
        ASSERT_FALSE(vst.empty());
        EXPECT_TRUE(vst == clap) << "scene " << (scene.empty() ? "dry" : scene[1]);
        if (!scene.empty()) {
            EXPECT_FALSE(vst == dry) << "scene " << scene[1] << " repeats something";
        }
    }
}

TEST_F(ClapRender, BanksMoveBetweenTheTwoBinaries) {
    const std::vector<std::string> setup = {"--mode", "fine", "--set", "3=0.75", "--set", "9=0.4"};
    std::vector<std::string> save = setup;
    save.insert(save.end(), {"--save-bank", "vst.fxb"});
    render(KESTRA_PLUGIN_PATH, "a.wav", save);
    const auto reference =
        render(KESTRA_PLUGIN_PATH, "b.wav", {"--load-bank", "vst.fxb", "--pad", "0.5,0.5@1:2"});
    const auto loaded =
        render(KESTRA_CLAP_PATH, "c.wav", {"--load-bank", "vst.fxb", "--pad", "0.5,0.5@1:2"});
    EXPECT_TRUE(reference == loaded) << "a VST 2 bank loaded into Kestra.clap";
    render(KESTRA_CLAP_PATH, "d.wav", {"--load-bank", "vst.fxb", "--save-bank", "clap.fxb"});
    EXPECT_TRUE(fileBytes(folder / "vst.fxb") == fileBytes(folder / "clap.fxb"))
        << "Kestra.clap saves the same bank file";
}

} // namespace

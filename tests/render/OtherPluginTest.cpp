// kestra-render with a VST 2 effect that is not Kestra: it renders through it, and refuses
// what only Kestra can do.
#include "tests/render/RenderProgramSupport.h"

namespace {

class OtherPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        Wave input;
        input.samples = {noise(10000, 11), noise(10000, 12)};
        writeWave(folder / "in.wav", input);
    }

    std::vector<std::string> withGain(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--plugin", KESTRA_GAIN_PLUGIN_PATH});
        return arguments;
    }

    ScratchFolder folder;
};

TEST_F(OtherPlugin, RendersThroughAnyEffect) {
    const ProgramRun run =
        runRender(withGain({"--in", "in.wav", "--out", "out.wav", "--set", "0=0.25"}), folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Wave input = readWave(folder / "in.wav");
    const Wave output = readWave(folder / "out.wav");
    ASSERT_EQ(output.samples[0].size(), input.samples[0].size());
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < input.samples[c].size(); ++i)
            ASSERT_FLOAT_EQ(output.samples[c][i], 0.5f * input.samples[c][i]) << c << ' ' << i;

    const ProgramRun info = runRender(withGain({"--info"}), folder);
    EXPECT_NE(info.out.find("Name:        Test gain"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Unique id:   'TGai'"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("0: Gain = 0.5"), std::string::npos) << info.out;
}

TEST_F(OtherPlugin, RefusesWhatOnlyKestraDoes) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--in", "in.wav", "--out", "out.wav", "--pad", "0.5,0.5@0:1"}, "is not Kestra"},
        {{"--in", "in.wav", "--out", "out.wav", "--filter", "lp"}, "is not Kestra"},
        {{"--save-bank", "bank.fxb"}, "the plug-in keeps no chunks"},
        {{"--set", "1=0.5", "--info"}, "parameter 1 does not exist (the plug-in has 1"},
        {{}, "the demo plays Kestra"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runRender(withGain(c.arguments), folder);
        EXPECT_NE(run.exitCode, 0) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"}) << c.message;
    }
}

} // namespace

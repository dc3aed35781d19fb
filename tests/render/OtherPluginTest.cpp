// SPDX-License-Identifier: MIT
// kestra-render with a VST 2 effect that is not Kestra: it renders through it, and refuses
// what only Kestra can do.
#include "tests/render/RenderProgramSupport.h"

#include <bit>

namespace {

void putBigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A parameter-form program file ('FxCk') of the test gain effect with one value.
std::vector<uint8_t> gainProgram(float value) {
    std::vector<uint8_t> body;
    putBigEndian(body, 0x4678436B); // 'FxCk'
    putBigEndian(body, 1);
    putBigEndian(body, 0x54476169); // 'TGai'
    putBigEndian(body, 1);
    putBigEndian(body, 1);
    body.resize(body.size() + 28, 0);
    putBigEndian(body, std::bit_cast<uint32_t>(value));
    std::vector<uint8_t> file;
    putBigEndian(file, 0x43636E4B); // 'CcnK'
    putBigEndian(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A parameter-form bank file ('FxBk', version 1) holding these programs.
std::vector<uint8_t> gainBank(const std::vector<std::vector<uint8_t>>& programs) {
    std::vector<uint8_t> body;
    putBigEndian(body, 0x4678426B); // 'FxBk'
    putBigEndian(body, 1);
    putBigEndian(body, 0x54476169);
    putBigEndian(body, 1);
    putBigEndian(body, static_cast<uint32_t>(programs.size()));
    body.resize(body.size() + 128, 0);
    for (const auto& program : programs)
        body.insert(body.end(), program.begin(), program.end());
    std::vector<uint8_t> file;
    putBigEndian(file, 0x43636E4B);
    putBigEndian(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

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

TEST_F(OtherPlugin, ParameterFormPresetsSetTheValues) {
    writeBytes(folder / "quarter.fxp", gainProgram(0.125f));
    writeBytes(folder / "bank.fxb", gainBank({gainProgram(0.25f)}));
    writeBytes(folder / "wild.fxp", gainProgram(7.0f));
    const struct {
        std::vector<std::string> options;
        const char* expected;
    } cases[] = {{{"--load-program", "quarter.fxp"}, "0: Gain = 0.125"},
                 {{"--load-bank", "bank.fxb"}, "0: Gain = 0.25"},
                 // A value outside 0..1 from a damaged file is brought into range.
                 {{"--load-program", "wild.fxp"}, "0: Gain = 1 "}};
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.push_back("--info");
        const ProgramRun run = runRender(withGain(arguments), folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
    }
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
        {{"--snapshot", "editor.png"}, "is not Kestra"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runRender(withGain(c.arguments), folder);
        EXPECT_NE(run.exitCode, 0) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"}) << c.message;
    }
}

} // namespace

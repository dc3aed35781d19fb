// SPDX-License-Identifier: MIT
// Without --plugin, kestra-render finds its plug-in where it runs: beside itself (the unpacked
// package), in the VST folder it was installed with (by its path from the program's folder), or
// in the running user's ~/.vst, in that order; never at a path of the machine that built it.
#include "tests/render/RenderProgramSupport.h"

namespace {

class PluginLocation : public ::testing::Test {
protected:
    // A copy of the program at folder/kestra-render, a fresh home, and the capture folder.
    fs::path placeProgram(const fs::path& folder) {
        fs::create_directories(folder);
        fs::copy_file(KESTRA_RENDER_PATH, folder / "kestra-render");
        return folder / "kestra-render";
    }
    void placePlugin(const fs::path& folder, const char* module) {
        fs::create_directories(folder);
        fs::copy_file(module, folder / "Kestra.so");
    }
    ProgramRun info(const fs::path& program, const fs::path& home) {
        ProgramSetting setting;
        setting.program = program.string();
        setting.folder = scratch.path();
        setting.environment = {{"HOME", home.string()},
                               {"XDG_CONFIG_HOME", scratch.configFolder().string()}};
        return runProgram({"--info"}, setting, scratch.configFolder());
    }
    fs::path root() const { return scratch.path(); }

    ScratchFolder scratch;
};

std::string nameLine(const std::string& info) {
    const auto start = info.find("Name:");
    return start == std::string::npos ? "" : info.substr(start, info.find('\n', start) - start);
}

TEST_F(PluginLocation, EachPlaceIsFoundAndTheFirstWins) {
    // The plug-in beside the program, as the package unpacks.
    const fs::path unpacked = placeProgram(root() / "unpacked");
    placePlugin(root() / "unpacked", KESTRA_PLUGIN_PATH);
    fs::create_directories(root() / "empty-home");
    // Installed: <prefix>/bin and the VST folder it was installed with.
    const fs::path prefixBin = root() / "user" / "prefix" / "bin";
    const fs::path installedVst = (prefixBin / KESTRA_RENDER_VST_FROM_BIN).lexically_normal();
    const fs::path installed = placeProgram(prefixBin);
    placePlugin(installedVst, KESTRA_PLUGIN_PATH);
    // The running user's own folder only.
    const fs::path alone = placeProgram(root() / "alone");
    placePlugin(root() / "home" / ".vst", KESTRA_PLUGIN_PATH);

    const struct {
        const char* place;
        fs::path program;
        fs::path home;
    } cases[] = {
        {"beside the program", unpacked, root() / "empty-home"},
        {"the VST folder it was installed with", installed, root() / "empty-home"},
        {"the user's ~/.vst", alone, root() / "home"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = info(c.program, c.home);
        EXPECT_EQ(run.exitCode, 0) << c.place << ": " << run.err;
        EXPECT_EQ(nameLine(run.out), "Name:        Kestra") << c.place;
    }

    // Another effect beside the program comes before Kestra in ~/.vst.
    const fs::path withOther = placeProgram(root() / "other");
    placePlugin(root() / "other", KESTRA_GAIN_PLUGIN_PATH);
    const ProgramRun first = info(withOther, root() / "home");
    EXPECT_EQ(nameLine(first.out), "Name:        Test gain") << first.err;
}

TEST_F(PluginLocation, NothingFoundNamesEveryPlaceTried) {
    const fs::path alone = placeProgram(root() / "alone");
    fs::create_directories(root() / "home");
    const ProgramRun run = info(alone, root() / "home");
    EXPECT_EQ(run.exitCode, 1);
    for (const std::string& place :
         {(root() / "alone" / "Kestra.so").string(),
          (root() / "home" / ".vst" / "Kestra.so").string(), std::string("give --plugin PATH")})
        EXPECT_NE(run.err.find(place), std::string::npos) << place << " in " << run.err;
    // Asking for help needs no plug-in.
    ProgramSetting setting;
    setting.program = alone.string();
    setting.folder = root();
    setting.environment = {{"HOME", (root() / "home").string()}};
    EXPECT_EQ(runProgram({"--help"}, setting, scratch.configFolder()).exitCode, 0);
}

// The program in the build tree plays the plug-in built beside it, whoever runs it.
TEST_F(PluginLocation, TheBuildTreesProgramPlaysItsOwnBuild) {
    fs::create_directories(root() / "home");
    const ProgramRun run = info(KESTRA_RENDER_PATH, root() / "home");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(nameLine(run.out), "Name:        Kestra");
}

} // namespace

// SPDX-License-Identifier: MIT
// kestra-render never harms a file: not the input under another name, not an existing or
// read-only output, not a link, and not the old output when the job fails or is interrupted.
#include "tests/render/RenderProgramSupport.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace {

class SafeOutput : public ::testing::Test {
protected:
    void SetUp() override {
        Wave input;
        input.samples = {noise(22050, 3), noise(22050, 4)};
        writeWave(folder / "in.wav", input);
        inputBytes = fileBytes(folder / "in.wav");
    }

    void writeOld(const std::string& name) { writeBytes(folder / name, oldBytes); }

    // Renders into out.wav from a pipe that a thread keeps feeding (a WAV header promising ten
    // minutes, then silence), so the program is busy reading, playing and writing; some time
    // after its temporary file appears, sends the signals back to back. Answers the program's
    // wait status.
    int interruptWhileWriting(const std::vector<int>& signals) {
        const std::size_t before = folder.names().size();
        int feed[2];
        if (pipe(feed) != 0)
            return -1;
        std::vector<std::string> arguments = {
            "--plugin", folder.plugin().string(), "-", "out.wav", "-y", "-q"};
        const pid_t child = fork();
        if (child == 0) {
            close(feed[1]);
            if (dup2(feed[0], STDIN_FILENO) < 0 || chdir(folder.path().c_str()) != 0 ||
                setenv("XDG_CONFIG_HOME", folder.configFolder().c_str(), 1) != 0)
                _exit(127);
            execRender(arguments);
        }
        close(feed[0]);
        // A program that stops reading early must not end the test by SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        std::atomic<bool> stop{false};
        std::thread feeder([&] {
            std::vector<uint8_t> header(inputBytes.begin(), inputBytes.begin() + 44);
            const uint32_t dataBytes = 600u * 44100u * 8u;
            std::memcpy(header.data() + 40, &dataBytes, 4);
            const std::vector<uint8_t> silence(1 << 16, 0);
            bool open = write(feed[1], header.data(), header.size()) > 0;
            while (open && !stop)
                open = write(feed[1], silence.data(), silence.size()) > 0;
        });
        bool writing = false;
        for (int i = 0; i < 500 && !writing; ++i) {
            writing = folder.names().size() > before;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(writing) << "no temporary output appeared";
        for (const int signalNumber : signals)
            kill(child, signalNumber);
        int status = 0;
        waitpid(child, &status, 0);
        stop = true;
        feeder.join();
        close(feed[1]);
        return status;
    }

    ScratchFolder folder;
    std::vector<uint8_t> inputBytes;
    const std::vector<uint8_t> oldBytes = {'o', 'l', 'd'};
};

TEST_F(SafeOutput, TheInputIsNeverTheOutputUnderAnyName) {
    fs::create_directories(folder / "sub");
    fs::create_symlink("in.wav", folder / "link.wav");
    fs::create_hard_link(folder / "in.wav", folder / "hard.wav");
    const std::vector<std::string> fixtures = folder.names();
    const std::vector<std::vector<std::string>> cases = {
        {"in.wav", "in.wav"},
        {"in.wav", "./in.wav", "-y"},
        {"in.wav", "sub/../in.wav", "-y"},
        {"in.wav", "link.wav", "-y"},
        {"in.wav", "hard.wav", "-y"},
        {"--in", "in.wav", "--out", "in.wav", "-y", "--notes", "50@0:1"},
        {"in.wav", "out.wav", "-y", "--snapshot", "in.wav"},
        {"in.wav", "out.wav", "-y", "--save-bank", "link.wav"},
    };
    for (const auto& arguments : cases) {
        const ProgramRun run = runRender(arguments, folder);
        EXPECT_EQ(run.exitCode, 1) << arguments[1];
        EXPECT_NE(run.err.find("is the input in.wav"), std::string::npos) << run.err;
        EXPECT_EQ(fileBytes(folder / "in.wav"), inputBytes) << arguments[1];
        EXPECT_EQ(folder.names(), fixtures) << arguments[1];
    }
    // A loaded bank is an input too.
    ASSERT_EQ(runRender({"--save-bank", "bank.fxb"}, folder).exitCode, 0);
    const auto bank = fileBytes(folder / "bank.fxb");
    const ProgramRun resave = runRender(
        {"--load-bank", "bank.fxb", "--set", "3=0.5", "--save-bank", "bank.fxb", "-y"}, folder);
    EXPECT_EQ(resave.exitCode, 1);
    EXPECT_NE(resave.err.find("the output bank.fxb is the input bank.fxb"), std::string::npos)
        << resave.err;
    EXPECT_EQ(fileBytes(folder / "bank.fxb"), bank);

    // Standard input redirected from the file that is named as the output.
    const ProgramRun redirected = runRender({"-", "link.wav", "-y"}, folder, folder / "in.wav");
    EXPECT_EQ(redirected.exitCode, 1);
    EXPECT_NE(redirected.err.find("is the input (standard input)"), std::string::npos)
        << redirected.err;
    EXPECT_EQ(fileBytes(folder / "in.wav"), inputBytes);
}

TEST_F(SafeOutput, AnExistingFileIsReplacedOnlyWhenAllowed) {
    const struct {
        std::vector<std::string> options;
        const char* message;
    } refusals[] = {
        {{}, "out.wav exists; give -y (--overwrite) to replace it"},
        {{"-n"}, "out.wav exists; give -y"},
        {{"--no-overwrite"}, "out.wav exists; give -y"},
    };
    writeOld("out.wav");
    for (const auto& c : refusals) {
        std::vector<std::string> arguments = {"in.wav", "out.wav"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = runRender(arguments, folder);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(fileBytes(folder / "out.wav"), oldBytes);
    }
    // A side file is an output like the others.
    writeOld("bank.fxb");
    const ProgramRun bank = runRender({"--save-bank", "bank.fxb"}, folder);
    EXPECT_NE(bank.err.find("bank.fxb exists"), std::string::npos) << bank.err;
    EXPECT_EQ(fileBytes(folder / "bank.fxb"), oldBytes);

    for (const char* replace : {"-y", "--overwrite"}) {
        writeOld("out.wav");
        fs::permissions(folder / "out.wav", fs::perms(0640));
        const ProgramRun run = runRender({"in.wav", "out.wav", replace}, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readWave(folder / "out.wav").samples[0].size(), 22050u);
        // The replaced file keeps its permissions.
        EXPECT_EQ(fs::status(folder / "out.wav").permissions(), fs::perms(0640));
    }
}

TEST_F(SafeOutput, AReadOnlyOutputIsNeverReplaced) {
    writeOld("locked.wav");
    fs::permissions(folder / "locked.wav", fs::perms(0444));
    const ProgramRun run = runRender({"in.wav", "locked.wav", "-y"}, folder);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("locked.wav exists and is read-only"), std::string::npos) << run.err;
    EXPECT_EQ(fileBytes(folder / "locked.wav"), oldBytes);
}

TEST_F(SafeOutput, ALinkAsOutputWritesThroughToItsTarget) {
    fs::create_directories(folder / "takes");
    writeOld("takes/take1.wav");
    fs::create_symlink("takes/take1.wav", folder / "current.wav");
    fs::create_symlink("takes/new.wav", folder / "dangling.wav");
    for (const char* link : {"current.wav", "dangling.wav"}) {
        const ProgramRun run = runRender({"in.wav", link, "-y"}, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
    }
    EXPECT_EQ(readWave(folder / "takes/take1.wav").samples[0].size(), 22050u);
    EXPECT_EQ(readWave(folder / "takes/new.wav").samples[0].size(), 22050u);
}

// A job that fails after its side files could have been written leaves none of them, and no
// temporary file either.
TEST_F(SafeOutput, SideFilesAppearOnlyWhenTheWholeJobSucceeds) {
    Wave high;
    high.sampleRate = 768000;
    high.channels = 1;
    high.samples = {noise(7680, 5)};
    writeWave(folder / "high.wav", high);
    const std::vector<std::string> fixtures = folder.names();
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"high.wav", "out.flac"}, "cannot hold 768000 Hz mono audio"},
        {{"in.wav", "out.wav", "--strict", "--notes", "60@0:0.5"}, "--strict: 1 warning"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--save-bank", "bank.fxb", "--snapshot", "editor.png"});
        const ProgramRun run = runRender(arguments, folder);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(folder.names(), fixtures) << c.message;
    }
    const ProgramRun run = runRender(
        {"in.wav", "out.wav", "--save-bank", "bank.fxb", "--snapshot", "editor.png"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"bank.fxb", "editor.png", "high.wav",
                                                        "in.wav", "out.wav"}));
}

// Types this libsndfile cannot write are refused by name instead of writing WAV data under
// them; a rate the container cannot hold is refused before any work.
TEST_F(SafeOutput, OutputTypesAreCheckedBeforeTheWork) {
    const std::vector<std::string> fixtures = folder.names();
    for (const char* name : {"out.opus", "out.m4a", "out.xyz"}) {
        const ProgramRun run = runRender({"in.wav", name}, folder);
        EXPECT_EQ(run.exitCode, 2) << name;
        EXPECT_NE(run.err.find("is not a type libsndfile writes"), std::string::npos) << run.err;
        EXPECT_EQ(folder.names(), fixtures) << name;
    }
}

// Interrupted while the output is being written (the input still arriving on a pipe), the
// program removes its temporary file and leaves the old output as it was.
TEST_F(SafeOutput, AnInterruptLeavesTheOldOutput) {
    writeOld("out.wav");
    const std::vector<std::string> fixtures = folder.names();
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        const int status = interruptWhileWriting({signalNumber});
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_EQ(folder.names(), fixtures);
        EXPECT_EQ(fileBytes(folder / "out.wav"), oldBytes);
    }
}

// A disk that fills up while the output is written: a file-size limit one byte short of the whole
// output (SIGXFSZ ignored, so the write past it fails as on a full disk) fails only the last
// write: an encoder's last frames or a picture's end. Every output type fails whole: the message
// names the cause, the old file stays as it was and no temporary file is left.
TEST_F(SafeOutput, AFullDiskFailsEveryOutputAndKeepsTheOldOne) {
    fs::create_directories(folder / "ok");
    const std::vector<std::string> fixtures = folder.names();
    ProgramSetting setting;
    setting.folder = folder.path();
    setting.environment = {{"XDG_CONFIG_HOME", folder.configFolder().string()}};
    const std::string plugin = folder.plugin().string();
    // The arguments for an output named NAME, and whether standard output carries it.
    // The editor's picture is cut from a larger one that the plug-in writes beside it, so
    // there the plug-in's own write is the one that fails.
    const std::string tooLarge = ": file too large";
    const struct {
        std::vector<std::string> arguments;
        std::string output;
        std::string message;
    } cases[] = {
        {{"in.wav", "@"}, "out.wav", "cannot write out.wav" + tooLarge},
        {{"in.wav", "@"}, "out.aiff", "cannot write out.aiff" + tooLarge},
        {{"in.wav", "@"}, "out.flac", "cannot write out.flac" + tooLarge},
        {{"in.wav", "@"}, "out.ogg", "cannot write out.ogg" + tooLarge},
        {{"in.wav", "@"}, "out.caf", "cannot write out.caf" + tooLarge},
        {{"in.wav", "@"}, "out.w64", "cannot write out.w64" + tooLarge},
        {{"in.wav", "@"}, "out.rf64", "cannot write out.rf64" + tooLarge},
        {{"in.wav", "@"}, "out.au", "cannot write out.au" + tooLarge},
        {{"in.wav", "@"}, "out.mp3", "cannot write out.mp3" + tooLarge},
        {{"--save-bank", "@"}, "bank.fxb", "cannot write bank.fxb" + tooLarge},
        {{"--snapshot", "@"}, "editor.png", "cannot picture the editor: its picture"},
        {{"--out", "@"}, "demo.wav", "cannot write demo.wav" + tooLarge},
        {{"in.wav", "-", "--type", "flac"},
         "stdout.flac",
         "cannot write standard output" + tooLarge},
    };
    for (const auto& c : cases) {
        const bool toStandardOutput = c.output.rfind("stdout", 0) == 0;
        const auto argumentsFor = [&](const std::string& name) {
            std::vector<std::string> arguments = {"--plugin", plugin, "-y", "-q"};
            for (const std::string& argument : c.arguments)
                arguments.push_back(argument == "@" ? name : argument);
            return arguments;
        };
        ProgramSetting whole = setting;
        if (toStandardOutput)
            whole.standardOutput = folder / "ok" / c.output;
        const ProgramRun good =
            runProgram(argumentsFor("ok/" + c.output), whole, folder.configFolder());
        ASSERT_EQ(good.exitCode, 0) << c.output << ": " << good.err;
        const auto size = fs::file_size(folder / "ok" / c.output);

        writeOld(c.output);
        ProgramSetting full = setting;
        full.fileSizeLimit = size - 1;
        if (toStandardOutput)
            full.standardOutput = folder / c.output;
        const ProgramRun run = runProgram(argumentsFor(c.output), full, folder.configFolder());
        EXPECT_EQ(run.exitCode, 1) << c.output;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.output << ": " << run.err;
        if (!toStandardOutput) {
            EXPECT_EQ(fileBytes(folder / c.output), oldBytes) << c.output;
        }
        fs::remove(folder / c.output);
        EXPECT_EQ(folder.names(), fixtures) << c.output;
    }
}

// A disk that fills up early in a long render, while the input is read ahead and rendered chunks
// wait to be written: the run fails as when the last write fails, with the cause named, the old
// file kept and no temporary file left.
TEST_F(SafeOutput, ADiskFullEarlyInALongRenderFailsItWhole) {
    Wave input;
    input.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    input.samples = {noise(10 * 44100, 5), noise(10 * 44100, 6)};
    writeWave(folder / "long.wav", input);
    fs::create_directories(folder / "ok");
    const std::vector<std::string> fixtures = folder.names();
    ProgramSetting setting;
    setting.folder = folder.path();
    setting.environment = {{"XDG_CONFIG_HOME", folder.configFolder().string()}};
    const struct {
        std::string output;
        std::vector<std::string> type;
        std::string message;
    } cases[] = {
        {"out.wav", {}, "cannot write out.wav: file too large"},
        {"out.flac", {}, "cannot write out.flac: file too large"},
        {"-", {"--type", "au"}, "cannot write standard output: file too large"},
    };
    for (const auto& c : cases) {
        const bool toStandardOutput = c.output == "-";
        const std::string kept = toStandardOutput ? "stdout.au" : c.output;
        const auto argumentsFor = [&](const std::string& name) {
            std::vector<std::string> arguments = {"--plugin", folder.plugin().string(),
                                                  "-y",       "-q",
                                                  "long.wav", name,
                                                  "--filter", "lp",
                                                  "--pad",    "0.3,0.2@0s:10s"};
            arguments.insert(arguments.end(), c.type.begin(), c.type.end());
            return arguments;
        };
        ProgramSetting whole = setting;
        if (toStandardOutput)
            whole.standardOutput = folder / "ok" / kept;
        const ProgramRun good = runProgram(argumentsFor(toStandardOutput ? c.output : "ok/" + kept),
                                           whole, folder.configFolder());
        ASSERT_EQ(good.exitCode, 0) << c.output << ": " << good.err;

        writeOld(kept);
        ProgramSetting full = setting;
        // Two seconds of the ten: some chunks written, more on their way.
        full.fileSizeLimit = fs::file_size(folder / "ok" / kept) / 5;
        if (toStandardOutput)
            full.standardOutput = folder / kept;
        const ProgramRun run = runProgram(argumentsFor(c.output), full, folder.configFolder());
        EXPECT_EQ(run.exitCode, 1) << c.output;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.output << ": " << run.err;
        if (!toStandardOutput) {
            EXPECT_EQ(fileBytes(folder / kept), oldBytes) << c.output;
        }
        fs::remove(folder / kept);
        EXPECT_EQ(folder.names(), fixtures) << c.output;
    }
}

// Standard input from a program that stalls after a second and a half, and a disk that fills
// up before then: the error is reported at once, as when the input is a file, without waiting for
// more input.
TEST_F(SafeOutput, AFullDiskIsReportedWhileTheInputStalls) {
    int feed[2];
    ASSERT_EQ(pipe(feed), 0);
    const std::string plugin = folder.plugin().string();
    const pid_t child = fork();
    if (child == 0) {
        close(feed[1]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100 * 1024, 100 * 1024};
        if (dup2(feed[0], STDIN_FILENO) < 0 || chdir(folder.path().c_str()) != 0 ||
            !freopen("err.txt", "w", stderr) || setrlimit(RLIMIT_FSIZE, &limit) != 0 ||
            setenv("XDG_CONFIG_HOME", folder.configFolder().c_str(), 1) != 0)
            _exit(127);
        std::vector<std::string> arguments = {"--plugin", plugin, "-", "out.wav", "-y", "-q"};
        execRender(arguments);
    }
    close(feed[0]);
    std::signal(SIGPIPE, SIG_IGN);
    // A 16-bit WAV header (44 bytes) promising ten minutes, a second and a half of them, then
    // nothing.
    Wave tiny;
    tiny.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    tiny.samples = {{0.0f}, {0.0f}};
    writeWave(folder / "tiny.wav", tiny);
    std::vector<uint8_t> header = fileBytes(folder / "tiny.wav");
    fs::remove(folder / "tiny.wav");
    ASSERT_EQ(header.size(), 48u);
    header.resize(44);
    const uint32_t dataBytes = 600u * 44100u * 4u;
    std::memcpy(header.data() + 40, &dataBytes, 4);
    std::thread feeder([&] {
        const std::vector<uint8_t> audio(66150 * 4, 0);
        if (write(feed[1], header.data(), header.size()) > 0)
            for (std::size_t done = 0; done < audio.size();) {
                const ssize_t written = write(feed[1], audio.data() + done, audio.size() - done);
                if (written <= 0)
                    break;
                done += static_cast<std::size_t>(written);
            }
    });
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
        ended = waitpid(child, &status, WNOHANG) == child;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    // The program's end closed the pipe's other side, so the feeder's last write has returned.
    feeder.join();
    close(feed[1]);
    ASSERT_TRUE(ended) << "the program waited for its input instead of reporting the full disk";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(fileText(folder / "err.txt").find("cannot write out.wav: file too large"),
              std::string::npos)
        << fileText(folder / "err.txt");
}

// Signals that follow the first, as two or three quick Ctrl-C give, wait for the cleanup: no
// temporary file is left, whatever the timing.
TEST_F(SafeOutput, RepeatedInterruptsLeaveNoTemporaryFile) {
    writeOld("out.wav");
    const std::vector<std::string> fixtures = folder.names();
    const std::vector<std::vector<int>> sequences = {
        {SIGINT, SIGINT}, {SIGINT, SIGINT, SIGINT}, {SIGTERM, SIGINT}, {SIGINT, SIGHUP, SIGTERM}};
    constexpr int kRunsEach = 8;
    for (const auto& sequence : sequences)
        for (int run = 0; run < kRunsEach; ++run) {
            const int status = interruptWhileWriting(sequence);
            // Signals pending together are taken lowest number first.
            EXPECT_TRUE(WIFSIGNALED(status) && std::find(sequence.begin(), sequence.end(),
                                                         WTERMSIG(status)) != sequence.end())
                << "status " << status << " after " << sequence.size() << " signals";
            EXPECT_EQ(folder.names(), fixtures) << sequence.size() << " signals, run " << run;
            EXPECT_EQ(fileBytes(folder / "out.wav"), oldBytes);
        }
}

// Every input type reads from a pipe as from its file: the types libsndfile reads only from a
// seekable file (FLAC, CAF, RF64) go through a spool file, which leaves nothing behind.
TEST_F(SafeOutput, EveryInputTypeReadsFromAPipeAsFromItsFile) {
    const struct {
        const char* name;
        int format;
    } types[] = {
        {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"in.au", SF_FORMAT_AU | SF_FORMAT_FLOAT},
        {"in.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT},
        {"in.w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT},
        {"in.rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
        {"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    };
    Wave input;
    input.samples = {noise(22050, 3), noise(22050, 4)};
    const auto spools = [] {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
            count += entry.path().filename().string().rfind("kestra-input-", 0) == 0;
        return count;
    };
    const std::size_t spoolsBefore = spools();
    for (const auto& type : types) {
        input.format = type.format;
        writeWave(folder / type.name, input);
        const ProgramRun fromFile =
            runRender({type.name, "file.wav", "-y", "--notes", "50@0.25:0.75"}, folder);
        ASSERT_EQ(fromFile.exitCode, 0) << type.name << ": " << fromFile.err;
        const ProgramRun piped = runRender({"-", "piped.wav", "-y", "--notes", "50@0.25:0.75"},
                                           folder, folder / type.name, true);
        ASSERT_EQ(piped.exitCode, 0) << type.name << ": " << piped.err;
        const Wave expected = readWave(folder / "file.wav");
        EXPECT_EQ(expected.samples[0].size(), 22050u) << type.name;
        EXPECT_EQ(readWave(folder / "piped.wav").samples, expected.samples) << type.name;
    }
    EXPECT_EQ(spools(), spoolsBefore);
}

// Standard input and output stand for files where the type can be streamed.
TEST_F(SafeOutput, StandardInputAndOutputCarryTheAudio) {
    const ProgramRun fromFile =
        runRender({"in.wav", "file.wav", "--notes", "50@0.25:0.75"}, folder);
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    const Wave expected = readWave(folder / "file.wav");

    const ProgramRun piped =
        runRender({"-", "piped.wav", "--notes", "50@0.25:0.75"}, folder, folder / "in.wav", true);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(readWave(folder / "piped.wav").samples, expected.samples);

    for (const char* type : {"au", "flac"}) {
        const ProgramRun out =
            runRender({"in.wav", "-", "--type", type, "--notes", "50@0.25:0.75"}, folder);
        ASSERT_EQ(out.exitCode, 0) << out.err;
        writeBytes(folder / "stdout.out", std::vector<uint8_t>(out.out.begin(), out.out.end()));
        const Wave streamed = readWave(folder / "stdout.out");
        ASSERT_EQ(streamed.samples.size(), 2u) << type;
        ASSERT_EQ(streamed.samples[0].size(), expected.samples[0].size()) << type;
        if (std::string(type) == "au") {
            EXPECT_EQ(streamed.samples, expected.samples);
        }
        fs::remove(folder / "stdout.out");
    }
}

} // namespace

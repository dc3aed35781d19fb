// SPDX-License-Identifier: MIT
// Helpers for tests that run the real kestra-render program: a scratch folder, running the
// program and capturing what it prints, and float WAV files.
#pragma once

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it. The
// program runs in its "work" folder; "vst" holds a private copy of the plug-in beside the
// shipped skin folder, and "config" is the settings store the plug-in sees, holding Kestra's key so
// that the plug-in reads its layout from beside its module. So the plug-in's behaviour does not
// depend on what the machine has installed.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "kestra-render-test-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        root = pattern;
        fs::create_directories(root / "work");
        fs::create_directories(root / "vst");
        fs::create_directories(configFolder() / "registry" / "HKEY_LOCAL_MACHINE" / "Software" /
                               "Quenfield" / "Kestra");
        fs::copy_file(KESTRA_PLUGIN_PATH, plugin());
        fs::copy(fs::path(KESTRA_SKIN_SOURCE) / "KestraSkins", root / "vst" / "KestraSkins",
                 fs::copy_options::recursive);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path operator/(const std::string& name) const { return path() / name; }
    fs::path path() const { return root / "work"; }
    fs::path plugin() const { return root / "vst" / "Kestra.so"; }
    fs::path configFolder() const { return root / "config"; }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(path()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    fs::path root;
};

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> fileBytes(const fs::path& path) {
    const std::string text = fileText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// In a forked child: becomes kestra-render with these arguments (exit 127 when it cannot).
[[noreturn]] inline void execRender(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string program = KESTRA_RENDER_PATH;
    argv.push_back(program.data());
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// Runs kestra-render in the scratch folder's work folder with the private plug-in (unless the
// arguments name one) and the scratch settings store; its standard output and error are
// captured outside the work folder. standardInput, when given, is the file read as standard
// input (through a pipe when pipeInput is set, so the program cannot seek in it).
inline ProgramRun runRender(const std::vector<std::string>& arguments, const ScratchFolder& scratch,
                            const fs::path& standardInput = {}, bool pipeInput = false) {
    static int runNumber = 0;
    const fs::path capture = scratch.configFolder() / ("capture-" + std::to_string(++runNumber));
    const std::string outPath = capture.string() + ".out";
    const std::string errPath = capture.string() + ".err";
    std::vector<std::string> copies = arguments;
    if (std::find(copies.begin(), copies.end(), "--plugin") == copies.end())
        copies.insert(copies.begin(), {"--plugin", scratch.plugin().string()});
    const std::string config = scratch.configFolder().string();
    int feed[2] = {-1, -1};
    if (pipeInput && pipe(feed) != 0)
        ADD_FAILURE() << "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        if (!standardInput.empty()) {
            if (pipeInput) {
                close(feed[1]);
                if (dup2(feed[0], STDIN_FILENO) < 0)
                    _exit(127);
            } else if (!freopen(standardInput.c_str(), "r", stdin)) {
                _exit(127);
            }
        }
        if (chdir(scratch.path().c_str()) != 0 || !freopen(outPath.c_str(), "w", stdout) ||
            !freopen(errPath.c_str(), "w", stderr) ||
            setenv("XDG_CONFIG_HOME", config.c_str(), 1) != 0)
            _exit(127);
        execRender(copies);
    }
    if (pipeInput) {
        // A program that stops reading early must not end the test by SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        close(feed[0]);
        const std::string bytes = fileText(standardInput);
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t written = write(feed[1], bytes.data() + done, bytes.size() - done);
            if (written <= 0)
                break;
            done += static_cast<std::size_t>(written);
        }
        close(feed[1]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = fileText(outPath);
    run.err = fileText(errPath);
    return run;
}

// How runProgram starts a program: which one, in which folder, with which variables changed,
// as which user (root only) and under which file-size limit (SIGXFSZ ignored, so a write past
// the limit fails with "file too large" instead of ending the program, as on a full disk).
struct ProgramSetting {
    std::string program = KESTRA_RENDER_PATH;
    fs::path folder;
    std::vector<std::pair<std::string, std::string>> environment;
    uid_t user = static_cast<uid_t>(-1);
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // Standard output into this file when set, else captured.
    fs::path standardOutput;
};

// Runs a program as setting says, with no --plugin added; output and errors captured into files
// under captureFolder, which the program's user must be able to write.
inline ProgramRun runProgram(const std::vector<std::string>& arguments,
                             const ProgramSetting& setting, const fs::path& captureFolder) {
    static int runNumber = 0;
    const fs::path capture = captureFolder / ("program-" + std::to_string(++runNumber));
    const std::string outPath = setting.standardOutput.empty() ? capture.string() + ".out"
                                                               : setting.standardOutput.string();
    const std::string errPath = capture.string() + ".err";
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    std::string program = setting.program;
    argv.push_back(program.data());
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& [name, value] : setting.environment)
            if (setenv(name.c_str(), value.c_str(), 1) != 0)
                _exit(127);
        if (setting.user != static_cast<uid_t>(-1) &&
            (setgid(setting.user) != 0 || setuid(setting.user) != 0))
            _exit(127);
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr) ||
            chdir(setting.folder.c_str()) != 0)
            _exit(127);
        if (setting.fileSizeLimit != RLIM_INFINITY) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{setting.fileSizeLimit, setting.fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(127);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (setting.standardOutput.empty())
        run.out = fileText(outPath);
    run.err = fileText(errPath);
    return run;
}

// Runs kestra-render like runRender, but with standard error on a terminal; answers what the
// program wrote there.
inline std::string runRenderOnTerminal(const std::vector<std::string>& arguments,
                                       const ScratchFolder& scratch) {
    int terminal = -1;
    int side = -1;
    if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return {};
    }
    std::vector<std::string> copies = {"--plugin", scratch.plugin().string()};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    const std::string config = scratch.configFolder().string();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(scratch.path().c_str()) != 0 || dup2(side, STDERR_FILENO) < 0 ||
            !freopen("/dev/null", "w", stdout) || setenv("XDG_CONFIG_HOME", config.c_str(), 1) != 0)
            _exit(127);
        execRender(copies);
    }
    close(side);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    return text;
}

struct Wave {
    int sampleRate = 44100;
    int channels = 2;
    int format = 0;
    std::vector<std::vector<float>> samples; // per channel
};

inline void writeWave(const fs::path& path, const Wave& wave) {
    SF_INFO info{};
    info.samplerate = wave.sampleRate;
    info.channels = wave.channels;
    info.format = wave.format ? wave.format : SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const std::size_t frames = wave.samples[0].size();
    std::vector<float> interleaved(frames * static_cast<std::size_t>(wave.channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < wave.channels; ++c)
            interleaved[i * static_cast<std::size_t>(wave.channels) + static_cast<std::size_t>(c)] =
                wave.samples[static_cast<std::size_t>(c)][i];
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

inline Wave readWave(const fs::path& path) {
    Wave wave;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        wave.samples.assign(2, {});
        return wave;
    }
    wave.sampleRate = info.samplerate;
    wave.channels = info.channels;
    wave.format = info.format;
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    wave.samples.assign(static_cast<std::size_t>(info.channels),
                        std::vector<float>(static_cast<std::size_t>(info.frames)));
    for (std::size_t i = 0; i < static_cast<std::size_t>(info.frames); ++i)
        for (std::size_t c = 0; c < static_cast<std::size_t>(info.channels); ++c)
            wave.samples[c][i] = interleaved[i * static_cast<std::size_t>(info.channels) + c];
    return wave;
}

// Deterministic noise in -0.5..0.5: no two stretches alike, so a slice taken one sample off
// shows at once.
inline std::vector<float> noise(std::size_t frames, uint32_t seed) {
    std::vector<float> samples(frames);
    for (auto& sample : samples) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) - 0.5f;
    }
    return samples;
}

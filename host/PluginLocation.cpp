// SPDX-License-Identifier: MIT
#include "host/PluginLocation.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPluginFile = "Kestra.so";
// A build tree holds the program in bin/ and the plug-in in plugin/, beside its CMakeCache.txt.
constexpr const char* kBuildTreeMark = "CMakeCache.txt";

// The program's own file with every link resolved: a link to the unpacked package's program
// finds the plug-in beside the real file.
fs::path runningProgram() {
    std::error_code error;
    const fs::path self = fs::canonical("/proc/self/exe", error);
    return error ? fs::path() : self;
}

// $HOME, or the account's home when the variable is unset.
std::string runningUsersHome() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* account = getpwuid(getuid()); account && account->pw_dir)
        return account->pw_dir;
    return "";
}

} // namespace

std::vector<fs::path> pluginCandidates(const fs::path& programFile, const std::string& home) {
    std::vector<fs::path> places;
    if (!programFile.empty()) {
        const fs::path folder = programFile.parent_path();
        places.push_back(folder / kPluginFile);
        std::error_code error;
        if (fs::exists(folder.parent_path() / kBuildTreeMark, error))
            places.push_back(folder.parent_path() / "plugin" / kPluginFile);
        places.push_back((folder / KESTRA_RENDER_VST_FROM_BIN / kPluginFile).lexically_normal());
    }
    if (!home.empty())
        places.push_back(fs::path(home) / ".vst" / kPluginFile);
    return places;
}

std::string findDefaultPlugin() {
    for (const fs::path& place : pluginCandidates(runningProgram(), runningUsersHome())) {
        std::error_code error;
        if (fs::is_regular_file(place, error))
            return place.string();
    }
    return "";
}

std::string noPluginFoundMessage() {
    std::string places;
    for (const fs::path& place : pluginCandidates(runningProgram(), runningUsersHome()))
        places += (places.empty() ? "" : ", ") + place.string();
    return "no plug-in given and no " + std::string(kPluginFile) + " found (looked at " +
           (places.empty() ? std::string("nothing: the program's own path is unknown") : places) +
           "); give --plugin PATH";
}

// SPDX-License-Identifier: MIT
// Where kestra-render finds Kestra when --plugin names none, worked out when it runs, so the
// program can be unpacked, installed or copied anywhere and carries no path of the machine that
// built it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The places, in the order they are tried, for a program whose own file is programFile:
//   1. beside the program (the unpacked release package);
//   2. the build tree's plug-in folder, when the program sits in a build tree's bin folder;
//   3. the VST folder it was installed with, by its path from the program's folder
//      (KESTRA_RENDER_VST_FROM_BIN: <prefix>/bin to the install's VST folder, ../../.vst for the
//      default ~/.local/bin and ~/.vst);
//   4. the running user's own VST folder, $HOME/.vst.
std::vector<std::filesystem::path> pluginCandidates(const std::filesystem::path& programFile,
                                                    const std::string& home);

// The first candidate that exists, for the running program and user; empty when none does.
std::string findDefaultPlugin();

// The error for a run without --plugin when no candidate exists: it names every place tried.
std::string noPluginFoundMessage();

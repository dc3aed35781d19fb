// SPDX-License-Identifier: MIT
// kestra-render's command line: options in, a RenderJob out.
#pragma once

#include "host/RenderJob.h"

#include <string>
#include <vector>

// Reads the options and file names (without the program name); throws UsageError naming the
// bad option.
// defaultPluginPath is used when --plugin is not given.
RenderJob parseCommandLine(const std::vector<std::string>& arguments,
                           const std::string& defaultPluginPath);

// The --help text: every option, one line or two each, the notes of each mode and the exit
// codes.
std::string helpText();
// The --version text.
std::string versionText();

// kestra-render's command line: options in, a RenderJob out.
#pragma once

#include "host/RenderJob.h"

#include <string>
#include <vector>

// Reads the options (without the program name); throws RenderError naming the bad option.
// defaultPluginPath is used when --plugin is not given.
RenderJob parseCommandLine(const std::vector<std::string>& arguments,
                           const std::string& defaultPluginPath);

// The --help text: every option, one line or two each.
std::string helpText();

// SPDX-License-Identifier: MIT
// kestra-render: plays a VST 2 effect (Kestra by default) on audio files, offline.
#include "host/CommandLine.h"
#include "host/RenderCommand.h"
#include "host/RenderError.h"

#include <cstdio>
#include <exception>
#include <filesystem>

namespace {

constexpr int kProcessingFailed = 1;
constexpr int kUsageWrong = 2;

// The plug-in built with this program while it runs from the build tree; once installed, the
// one in the VST folder.
std::string defaultPluginPath() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return !error && self == KESTRA_BUILT_PROGRAM ? KESTRA_BUILT_PLUGIN : KESTRA_INSTALLED_PLUGIN;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const RenderJob job =
            parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), defaultPluginPath());
        if (job.showHelp) {
            std::fputs(helpText().c_str(), stdout);
            return 0;
        }
        if (job.showVersion) {
            std::fputs(versionText().c_str(), stdout);
            return 0;
        }
        if (job.rendersDemo())
            runDemo(job);
        else
            runRenderJob(job);
        return 0;
    } catch (const UsageError& error) {
        std::fprintf(stderr, "kestra-render: %s\n", error.what());
        return kUsageWrong;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestra-render: %s\n", error.what());
        return kProcessingFailed;
    }
}

// SPDX-License-Identifier: MIT
// kestra-render: plays a VST 2 effect (Kestra by default) on audio files, offline.
#include "host/CommandLine.h"
#include "host/PluginLocation.h"
#include "host/RenderCommand.h"
#include "host/RenderError.h"

#include <cstdio>
#include <exception>

namespace {

constexpr int kProcessingFailed = 1;
constexpr int kUsageWrong = 2;

} // namespace

int main(int argc, char** argv) {
    try {
        const RenderJob job =
            parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), findDefaultPlugin());
        if (job.showHelp) {
            std::fputs(helpText().c_str(), stdout);
            return 0;
        }
        if (job.showVersion) {
            std::fputs(versionText().c_str(), stdout);
            return 0;
        }
        if (job.pluginPath.empty())
            throw RenderError(noPluginFoundMessage());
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

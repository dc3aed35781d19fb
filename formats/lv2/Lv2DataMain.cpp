// SPDX-License-Identifier: MIT
// kestra_lv2_data: writes the data files of Kestra.lv2 at build time.
// usage: kestra_lv2_data BUNDLE_FOLDER DSP_BINARY_NAME UI_BINARY_NAME
// The instance reads its layout as the DSP module in the bundle would (the program counts as that
// module), and the build gives it a home and a settings store of its own, so the layout is the
// one the bundle carries.
#include "core/RepeatInstance.h"
#include "formats/lv2/Lv2DataWriter.h"
#include "platform/os/ModulePath.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace {

bool writeFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    write(out);
    out.close();
    if (!out) {
        std::cerr << "kestra_lv2_data: cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: kestra_lv2_data BUNDLE_FOLDER DSP_BINARY_NAME UI_BINARY_NAME\n";
        return 2;
    }
    const std::string folder = argv[1];
    const Lv2BundleFiles files{argv[2], argv[3]};
    recordModule(nullptr, (folder + "/" + files.dspBinary).c_str());
    auto instance = std::make_unique<RepeatInstance>();
    if (!instance->isUsable()) {
        std::cerr << "kestra_lv2_data: no memory for an instance\n";
        return 1;
    }
    const bool written =
        writeFile(folder + "/" + lv2data::kManifestFile,
                  [&](std::ostream& out) { lv2data::writeManifest(out, files); }) &&
        writeFile(folder + "/" + lv2data::kPluginFile,
                  [&](std::ostream& out) { lv2data::writePlugin(out, *instance); }) &&
        writeFile(folder + "/" + lv2data::kPresetsFile,
                  [&](std::ostream& out) { lv2data::writePresets(out, *instance); });
    return written ? 0 : 1;
}

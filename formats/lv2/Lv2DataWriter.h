// SPDX-License-Identifier: MIT
// The data files of Kestra.lv2, written from the plug-in layer's descriptor and parameter model
// (and the core's factory programs), so that names, ranges, entries, defaults and presets
// cannot drift from what the modules do:
//   manifest.ttl  the plug-in, its UI and its presets, with the files that describe them;
//   Kestra.ttl    the plug-in (ports, features, extensions) and its UI;
//   presets.ttl   the factory programs as presets.
#pragma once

#include <ostream>
#include <string>

struct Lv2BundleFiles {
    std::string dspBinary; // file names inside the bundle
    std::string uiBinary;
};

class RepeatInstance;

namespace lv2data {

constexpr char kManifestFile[] = "manifest.ttl";
constexpr char kPluginFile[] = "Kestra.ttl";
constexpr char kPresetsFile[] = "presets.ttl";
// Programs 1 to kFactoryPresets are the factory programs offered as presets.
constexpr int kFactoryPresets = 15;

void writeManifest(std::ostream& out, const Lv2BundleFiles& files);
void writePlugin(std::ostream& out, const RepeatInstance& instance);
// Selects each factory program in turn to read its values.
void writePresets(std::ostream& out, RepeatInstance& instance);

// The preset's URI for a factory program.
std::string presetUri(int program);

} // namespace lv2data

// SPDX-License-Identifier: MIT
// The module's one export, clap_entry, and its plug-in factory with Kestra as its only plug-in.
// Only this symbol leaves the module (Kestra.clap.def on Windows, exports.map on Linux).
#include "formats/clap/ClapPlugin.h"

#include <cstring>

namespace {

// Hosts may initialise the entry more than once (one scanner thread, then the session); each
// init is matched by a deinit, and there is nothing to set up or tear down beyond counting.
int initCount = 0;

bool CLAPCALL initEntry(const char* modulePath) {
    if (!modulePath)
        return false;
    ++initCount;
    return true;
}

void CLAPCALL deinitEntry() {
    if (initCount > 0)
        --initCount;
}

uint32_t CLAPCALL pluginCount(const clap::PluginFactory*) {
    return 1;
}

const clap::PluginDescriptor* CLAPCALL pluginDescriptor(const clap::PluginFactory*,
                                                        uint32_t index) {
    return index == 0 ? &ClapPlugin::descriptor : nullptr;
}

const clap::Plugin* CLAPCALL createPlugin(const clap::PluginFactory*, const clap::Host* host,
                                          const char* pluginId) {
    if (initCount == 0 || !host || !clap::isCompatible(host->version) || !pluginId ||
        std::strcmp(pluginId, ClapPlugin::descriptor.id) != 0)
        return nullptr;
    try {
        ClapPlugin* plugin = ClapPlugin::create(host);
        return plugin ? plugin->record() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

const clap::PluginFactory factory{pluginCount, pluginDescriptor, createPlugin};

const void* CLAPCALL findFactory(const char* id) {
    return id && std::strcmp(id, clap::kPluginFactoryId) == 0 ? &factory : nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default")))
const clap::PluginEntry clap_entry{clap::kVersion, initEntry, deinitEntry, findFactory};

// SPDX-License-Identifier: MIT
// Test support: a plug-in instance that reads the shipped layout (skins/KestraSkins), as an
// installed plug-in finds it beside its module, with an empty settings store of its own.
#pragma once

#include "core/SkinCatalogue.h"
#include "platform/os/ModulePath.h"
#include "platform/os/Registry.h"
#include "plugin/PluginInstance.h"
#include "tests/shell/FreshSettingsStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

inline std::unique_ptr<PluginInstance> makeLayoutInstance() {
    RegistryKey key;
    if (key.createForSet(kSkinRegistryKey))
        key.setStringValue(kSkinRegistryValue, "0", 1);
    key.close();
    const std::string saved = gModulePath;
    std::snprintf(gModulePath, sizeof gModulePath, "%s", KESTRA_SHIPPED_MODULE_PATH);
    auto instance = std::make_unique<PluginInstance>();
    std::snprintf(gModulePath, sizeof gModulePath, "%s", saved.c_str());
    return instance;
}

class LayoutInstanceTest : public ::testing::Test {
protected:
    FreshSettingsStore store{KESTRA_TEST_WORK_DIR};
    std::unique_ptr<PluginInstance> plugin = makeLayoutInstance();
    const ParameterModel& model = plugin->parameters();
};

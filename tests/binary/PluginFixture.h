// SPDX-License-Identifier: MIT
// Test support: the built plug-in, loaded through its entry point by the host harness.
#pragma once

#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class PluginFixture : public ::testing::Test {
protected:
    void SetUp() override { load(KESTRA_PLUGIN_PATH); }

    void load(const std::string& path) {
        host.reset();
        library.reset();
        std::string error;
        library = PluginLibrary::load(path, &error);
        ASSERT_TRUE(library) << error;
        host = std::make_unique<PluginHost>(*library);
        ASSERT_NE(host->open(), nullptr);
    }

    // Text answers with a buffer prefilled, to see whether the plug-in wrote into it.
    std::string textInto(int32_t opcode, int32_t index, const char* prefill = "untouched") {
        char buffer[256] = {};
        std::snprintf(buffer, sizeof buffer, "%s", prefill);
        host->dispatch(opcode, index, 0, buffer);
        return buffer;
    }

    std::unique_ptr<PluginLibrary> library;
    std::unique_ptr<PluginHost> host;
};

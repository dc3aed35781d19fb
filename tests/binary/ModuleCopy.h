// SPDX-License-Identifier: MIT
// Test support: a copy of the built module in a folder of its own with the shipped KestraSkins
// beside it, an empty settings store, a home directory without skins, and the headless editor
// window keeping its picture in a file. Each test gets its own folder, so its module is loaded
// afresh.
#pragma once

#include "host/PluginHost.h"
#include "tests/editor/SkinFiles.h"
#include "tests/shell/FreshSettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class ModuleCopy : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        base = fs::path(KESTRA_TEST_WORK_DIR) / ("copy-" + name);
        fs::remove_all(base);
        const fs::path folder = base / "module";
        fs::create_directories(folder);
        const fs::path built = fs::path(KESTRA_PLUGIN_PATH);
        module = folder / built.filename();
        fs::copy_file(built, module);
        skins = folder / "KestraSkins";
        fs::copy(built.parent_path() / "KestraSkins", skins, fs::copy_options::recursive);
        home = base / "home";
        fs::create_directories(home);
        oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        fixtures::setEnvironment("HOME", home.string());
        snapshot = base / "editor.png";
        fixtures::setEnvironment("KESTRA_GUI", "headless");
        fixtures::setEnvironment("KESTRA_GUI_SNAPSHOT", snapshot.string());
    }

    void TearDown() override {
        library.reset();
        fixtures::setEnvironment("KESTRA_GUI_SNAPSHOT", "");
        fixtures::setEnvironment("KESTRA_GUI", "");
        fixtures::setEnvironment("HOME", oldHome);
    }

    void loadModule() {
        std::string error;
        library = PluginLibrary::load(module.string(), &error);
        ASSERT_TRUE(library) << error;
    }

    // A fresh instance of the loaded module, resumed at `rate` (44.1 kHz unless given) with
    // blocks of `block` samples.
    std::unique_ptr<PluginHost> started(int32_t block, float rate = 44100.0f) {
        auto host = std::make_unique<PluginHost>(*library);
        if (!host->open())
            return nullptr;
        host->blockSizeAnswer = block;
        host->sampleRateAnswer = static_cast<intptr_t>(rate);
        host->dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        host->dispatch(effSetBlockSize, 0, block);
        host->dispatch(effMainsChanged, 0, 1);
        return host;
    }

    // The picture of the instance's editor after one idle pass, as the headless window keeps it.
    std::vector<char> editorPicture(PluginHost& host) {
        std::filesystem::remove(snapshot);
        EXPECT_EQ(host.dispatch(effEditOpen), 1);
        host.dispatch(effEditIdle);
        host.dispatch(effEditClose);
        std::ifstream in(snapshot, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }

    FreshSettingsStore store{KESTRA_TEST_WORK_DIR};
    std::filesystem::path base, module, skins, home, snapshot;
    std::string oldHome;
    std::unique_ptr<PluginLibrary> library;
};

// SPDX-License-Identifier: MIT
// Test support: an empty machine-wide settings store for the life of the object. On Windows
// (Wine) the vendor key is deleted from the registry; elsewhere XDG_CONFIG_HOME points at a
// new, empty folder and is restored afterwards.
#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <unistd.h>
#endif

class FreshSettingsStore {
public:
    explicit FreshSettingsStore(const std::string& workDirectory) {
#ifdef _WIN32
        (void)workDirectory;
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Quenfield");
#else
        static int counter = 0;
        folder = std::filesystem::path(workDirectory) /
                 ("config-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            hadOld = true;
            oldValue = old;
        }
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
#endif
    }

    ~FreshSettingsStore() {
#ifndef _WIN32
        if (hadOld)
            setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code error;
        std::filesystem::remove_all(folder, error);
#endif
    }

    FreshSettingsStore(const FreshSettingsStore&) = delete;
    FreshSettingsStore& operator=(const FreshSettingsStore&) = delete;

private:
#ifndef _WIN32
    std::filesystem::path folder;
    bool hadOld = false;
    std::string oldValue;
#endif
};

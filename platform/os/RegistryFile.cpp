// SPDX-License-Identifier: MIT
// The file-backed store behind RegistryKey on systems without a registry.
#include "platform/os/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Paths are joined as text: the store reads one value per instance, and splitting a path into
// components at every join costs more than the reading.
struct FileKey {
    std::string folder; // ends without a separator
};

FileKey* keyOf(void* handle) {
    return static_cast<FileKey*>(handle);
}

// A key or value name maps to one folder or file name: it may not be empty, climb out of its
// folder or hold a separator.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The store's root: <config>/registry/HKEY_LOCAL_MACHINE, or empty without a usable
// configuration folder.
std::string storeRoot() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/registry/HKEY_LOCAL_MACHINE";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + "/.config/registry/HKEY_LOCAL_MACHINE";
}

// The folder of a key path such as "Software\Vendor\Product", or empty when a part of it is
// not a plain name.
std::string keyFolder(const char* keyPath) {
    std::string folder = storeRoot();
    if (folder.empty())
        return {};
    const std::string_view path = keyPath;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (!isPlainName(part))
            return {};
        folder += '/';
        folder += part;
        start = end + 1;
    }
    return folder;
}

bool isDirectory(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder, error);
}

// Whether the key's folder exists and may be listed and searched. Through "." the one access
// call also fails when the folder is missing or a file.
bool isReadableFolder(const std::string& folder) {
    return access((folder + "/.").c_str(), R_OK | X_OK) == 0;
}

// Reads a value's file into data; false when it is missing, unreadable or longer than capacity.
bool readValueFile(const std::string& path, char* data, uint32_t capacity, uint32_t* length) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    // Read straight into data: no stream buffer, and no file-system query for one.
    std::setvbuf(file, nullptr, _IONBF, 0);
    // One byte past the capacity tells a value that does not fit from one that just fits.
    std::size_t count = capacity > 0 ? std::fread(data, 1, capacity, file) : 0;
    const bool fits = count < capacity || std::fgetc(file) == EOF;
    const bool readable = !std::ferror(file);
    std::fclose(file);
    if (!fits || !readable)
        return false;
    *length = static_cast<uint32_t>(count);
    return true;
}

} // namespace

bool RegistryKey::openForQuery(const char* keyPath) {
    close();
    try {
        std::string folder = keyFolder(keyPath);
        if (folder.empty() || !isReadableFolder(folder))
            return false;
        handle = new FileKey{std::move(folder)};
        return true;
    } catch (...) {
        return false;
    }
}

bool RegistryKey::createForSet(const char* keyPath) {
    close();
    try {
        std::string folder = keyFolder(keyPath);
        if (folder.empty())
            return false;
        std::error_code error;
        fs::create_directories(folder, error);
        if (!isDirectory(folder) || access(folder.c_str(), W_OK | X_OK) != 0)
            return false;
        handle = new FileKey{std::move(folder)};
        return true;
    } catch (...) {
        return false;
    }
}

void RegistryKey::close() {
    delete keyOf(handle);
    handle = nullptr;
}

bool RegistryKey::queryValue(const char* name, char* data, uint32_t capacity,
                             uint32_t* length) const {
    *length = 0;
    try {
        return handle && isPlainName(name) &&
               readValueFile(keyOf(handle)->folder + '/' + name, data, capacity, length);
    } catch (...) {
        return false;
    }
}

StoredValue readStoredValue(const char* keyPath, const char* name, char* data, uint32_t capacity,
                            uint32_t* length) {
    *length = 0;
    try {
        const std::string folder = keyFolder(keyPath);
        if (folder.empty())
            return StoredValue::kNoKey;
        // A value read proves its key's folder there and searchable.
        if (isPlainName(name) && readValueFile(folder + '/' + name, data, capacity, length))
            return StoredValue::kRead;
        return isReadableFolder(folder) ? StoredValue::kNoValue : StoredValue::kNoKey;
    } catch (...) {
        return StoredValue::kNoKey;
    }
}

bool RegistryKey::setStringValue(const char* name, const char* text, uint32_t length) {
    try {
        if (!handle || !isPlainName(name))
            return false;
        // Written beside the value and renamed over it, so that a reader in another process
        // sees the old value or the new one, never a part.
        const std::string target = keyOf(handle)->folder + '/' + name;
        const std::string temporary = target + "." + std::to_string(getpid()) + ".new";
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        if (!file)
            return false;
        const bool written = std::fwrite(text, 1, length, file) == length;
        const bool closed = std::fclose(file) == 0;
        std::error_code error;
        if (written && closed)
            fs::rename(temporary, target, error);
        if (!written || !closed || error) {
            fs::remove(temporary, error);
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

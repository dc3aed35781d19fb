// SPDX-License-Identifier: MIT
// One key of the machine-wide settings store: the Windows registry under HKEY_LOCAL_MACHINE,
// or, elsewhere, a file-backed store with the same open / query / create / set behaviour.
//
// The file-backed store keeps a key as a folder and each value as a file holding the value's
// bytes, under "<config>/registry/HKEY_LOCAL_MACHINE/<key path>", where <config> is
// $XDG_CONFIG_HOME when that is an absolute path, else $HOME/.config. The configuration folder
// is looked up at every open, so a process (a test) can switch stores by changing the variable.
#pragma once

#include <cstdint>

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { close(); }

    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens an existing key for reading its values; false when it is missing or unreadable.
    bool openForQuery(const char* keyPath);
    // Opens the key for setting values, creating it (and the keys above it) when it is missing.
    bool createForSet(const char* keyPath);
    bool isOpen() const { return handle != nullptr; }
    void close();

    // Reads a value's bytes, whatever its type, into data. False when the value is missing,
    // unreadable or longer than capacity; *length is the number of bytes read (no terminator
    // is added).
    bool queryValue(const char* name, char* data, uint32_t capacity, uint32_t* length) const;
    // Stores length bytes of text as a string value (no terminator unless it is among them).
    bool setStringValue(const char* name, const char* text, uint32_t length);

private:
    void* handle = nullptr;
};

// What reading one value of a key found.
enum class StoredValue {
    kNoKey,   // the key is missing or unreadable: openForQuery answers false
    kNoValue, // the key is there; the value is missing, unreadable or longer than capacity
    kRead,    // the value's bytes are in data, *length of them
};

// Reads one value of a key, as openForQuery followed by queryValue does. The file-backed store
// opens the value's file first and looks at the key's folder only when that fails, so reading a
// value that is there takes one walk of the path, not two.
StoredValue readStoredValue(const char* keyPath, const char* name, char* data, uint32_t capacity,
                            uint32_t* length);

// SPDX-License-Identifier: MIT
#include "platform/os/Registry.h"

#include <windows.h>

namespace {

HKEY keyOf(void* handle) {
    return static_cast<HKEY>(handle);
}

} // namespace

bool RegistryKey::openForQuery(const char* keyPath) {
    close();
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    handle = key;
    return true;
}

bool RegistryKey::createForSet(const char* keyPath) {
    close();
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    handle = key;
    return true;
}

void RegistryKey::close() {
    if (handle)
        RegCloseKey(keyOf(handle));
    handle = nullptr;
}

bool RegistryKey::queryValue(const char* name, char* data, uint32_t capacity,
                             uint32_t* length) const {
    *length = 0;
    if (!handle)
        return false;
    DWORD size = capacity;
    if (RegQueryValueExA(keyOf(handle), name, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                         &size) != ERROR_SUCCESS)
        return false;
    *length = size;
    return true;
}

bool RegistryKey::setStringValue(const char* name, const char* text, uint32_t length) {
    return handle && RegSetValueExA(keyOf(handle), name, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(text), length) == ERROR_SUCCESS;
}

StoredValue readStoredValue(const char* keyPath, const char* name, char* data, uint32_t capacity,
                            uint32_t* length) {
    *length = 0;
    RegistryKey key;
    if (!key.openForQuery(keyPath))
        return StoredValue::kNoKey;
    return key.queryValue(name, data, capacity, length) ? StoredValue::kRead
                                                        : StoredValue::kNoValue;
}

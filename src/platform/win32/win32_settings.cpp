// The settings store in the registry.
//  - get: RegOpenKeyExA + RegQueryValueExA; a missing key or value, or one that
//    is not a string, reads as the fallback
//  - put: RegCreateKeyExA + RegSetValueExA, REG_SZ
#include "win32_settings.h"

#include <windows.h>

#include <string>
#include <vector>

namespace cindrel::win32 {
namespace {

std::string keyPath(std::string_view application, std::string_view section) {
    std::string path = "Software\\";
    path.append(application).append("\\").append(section);
    return path;
}

}  // namespace

std::string RegistrySettings::get(std::string_view application, std::string_view section,
                                  std::string_view key, std::string_view fallback) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath(application, section).c_str(), 0, KEY_QUERY_VALUE,
                      &k) != ERROR_SUCCESS)
        return std::string(fallback);
    const std::string name(key);
    std::string result(fallback);
    DWORD type = 0, size = 0;
    LONG status = RegQueryValueExA(k, name.c_str(), nullptr, &type, nullptr, &size);
    std::vector<char> data;
    // The value may grow between the two calls; ask again with the new size.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        data.assign(size + 1, '\0');
        DWORD got = size;
        status = RegQueryValueExA(k, name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(data.data()), &got);
        if (status == ERROR_SUCCESS) {
            if (type == REG_SZ || type == REG_EXPAND_SZ) {
                // A stored string need not end in a NUL: stop at the data's end.
                data[got] = '\0';
                result = data.data();
            }
            break;
        }
        size = got;
    }
    RegCloseKey(k);
    return result;
}

void RegistrySettings::put(std::string_view application, std::string_view section,
                           std::string_view key, std::string_view text) {
    HKEY k;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath(application, section).c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS)
        return;
    const std::string name(key), value(text);
    RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD(value.size() + 1));
    RegCloseKey(k);
}

}  // namespace cindrel::win32

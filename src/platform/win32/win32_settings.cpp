// The settings store in the registry.
//  - get: RegOpenKeyExA + RegQueryValueExA; a missing key or value, or one that
//    is not a string, reads as the fallback
//  - put: RegCreateKeyExA, RegSetValueExA (REG_SZ) for each value, then one
//    RegFlushKey; when a value is refused, those already set are put back as
//    they were, and the reason is returned
#include "win32_settings.h"

#include <windows.h>

#include <optional>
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

namespace {

std::optional<std::string> readString(HKEY k, const std::string& name) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(k, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::vector<char> data(size + 1, '\0');
    if (RegQueryValueExA(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    data[size] = '\0';
    return std::string(data.data());
}

LONG writeString(HKEY k, const std::string& name, const std::string& value) {
    return RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          DWORD(value.size() + 1));
}

SaveResult failure(LONG status, const std::string& path) {
    const std::string where = "HKEY_CURRENT_USER\\" + path;
    if (status == ERROR_ACCESS_DENIED) return {false, "You may not change the registry key " + where + "."};
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(status), 0, text,
                   sizeof text, nullptr);
    std::string why(text);
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
    if (why.empty()) why = "Error " + std::to_string(status) + ".";
    return {false, "The registry key " + where + " could not be written: " + why};
}

}  // namespace

SaveResult RegistrySettings::put(std::string_view application, std::string_view section,
                                 std::span<const SettingValue> values) {
    const std::string path = keyPath(application, section);
    HKEY k;
    LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &k, nullptr);
    if (status != ERROR_SUCCESS) return failure(status, path);
    // What each value held, so a refusal part way leaves the key as it was.
    std::vector<std::pair<std::string, std::optional<std::string>>> before;
    for (const SettingValue& value : values) {
        const std::string name(value.key);
        before.emplace_back(name, readString(k, name));
        status = writeString(k, name, value.text);
        if (status != ERROR_SUCCESS) break;
    }
    if (status != ERROR_SUCCESS) {
        for (const auto& [name, old] : before) {
            if (old) writeString(k, name, *old);
            else RegDeleteValueA(k, name.c_str());
        }
    } else {
        // Once for all the values: the dialog's OK is one save.
        status = RegFlushKey(k);
    }
    RegCloseKey(k);
    if (status != ERROR_SUCCESS) return failure(status, path);
    return {};
}

}  // namespace cindrel::win32

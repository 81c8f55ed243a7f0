#pragma once
// The settings store in the registry: HKEY_CURRENT_USER\Software\<application>\<section>,
// one REG_SZ value a key.
#include "platform/platform.h"

namespace cindrel::win32 {

class RegistrySettings final : public SettingsStore {
public:
    std::string get(std::string_view application, std::string_view section, std::string_view key,
                    std::string_view fallback) override;
    SaveResult put(std::string_view application, std::string_view section,
                   std::span<const SettingValue> values) override;
};

}  // namespace cindrel::win32

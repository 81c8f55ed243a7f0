// Makes HKEY_CURRENT_USER\<path> a volatile key (held in memory only, gone when
// the session ends). The registry refuses a lasting key beneath a volatile one,
// so a test can make the saver's store refuse a write: volatile_key Software\vbCheck
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: volatile_key PATH\n");
        return 2;
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, argv[1]);
    RegDeleteKeyA(HKEY_CURRENT_USER, argv[1]);
    HKEY key;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, argv[1], 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return 1;
    RegCloseKey(key);
    // A lasting child must now be refused, or the test would prove nothing.
    HKEY child;
    const LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(argv[1]) + "\\Startup").c_str(), 0, nullptr,
                                        0, KEY_SET_VALUE, nullptr, &child, nullptr);
    if (status == ERROR_SUCCESS) {
        RegCloseKey(child);
        std::fprintf(stderr, "a lasting key beneath a volatile one was not refused\n");
        return 1;
    }
    std::printf("%ld\n", status);
    return 0;
}

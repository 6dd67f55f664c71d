#include "support/platform_services.h"

#ifdef _WIN32
#include <windows.h>

namespace qvx {
namespace {

// Reads a value as text without asking for its type; a value that does not
// fit together with its NUL counts as absent.
void readSetting(const char* key, const char* name, char* buffer, std::size_t size) {
    if (size == 0) return;
    buffer[0] = '\0';
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return;
    DWORD length = static_cast<DWORD>(size);
    const LONG result = RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &length);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS || length == 0) {
        buffer[0] = '\0';
        return;
    }
    // Stored texts normally carry their NUL; one stored without gets it here
    // when there is room, and is refused when there is not.
    if (buffer[length - 1] == '\0') return;
    if (length < size) buffer[length] = '\0';
    else buffer[0] = '\0';
}

class Win32PlatformServices final : public PlatformServices {
public:
    int showMessage(const char* text, unsigned flags) override {
        const int answer = MessageBoxA(nullptr, text, "", flags | MB_DEFBUTTON2);
        return answer == IDYES ? 1 : 2;
    }
    void readSynthSetting(const char* name, char* buffer, std::size_t size) override {
        readSetting("SOFTWARE\\Tesmar\\Quorvex", name, buffer, size);
    }
    void readConverterSetting(const char* name, char* buffer, std::size_t size) override {
        readSetting("SOFTWARE\\Tesmar\\QVXConverter", name, buffer, size);
    }
};

}  // namespace

PlatformServices* systemPlatformServices() {
    static Win32PlatformServices services;
    return &services;
}

}  // namespace qvx

#else

namespace qvx {
PlatformServices* systemPlatformServices() { return nullptr; }
}  // namespace qvx

#endif

#include "support/platform_services.h"

#include <windows.h>
// After windows.h:
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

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
    if (length < size)
        buffer[length] = '\0';
    else
        buffer[0] = '\0';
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

    bool openFilesDialog(const char* title, const char* initialFolder, const char* filter, const char* defaultExtension,
                         unsigned flags, char* buffer, std::size_t bufferSize, std::size_t& fileOffset) override {
        // The filter text is both the description and the pattern.
        std::string filters = std::string(filter) + '\0' + filter + '\0';
        OPENFILENAMEA dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.lpstrFilter = filters.c_str();
        dialog.lpstrFile = buffer;
        dialog.nMaxFile = static_cast<DWORD>(bufferSize);
        dialog.lpstrInitialDir = initialFolder;
        dialog.lpstrTitle = title;
        dialog.lpstrDefExt = defaultExtension;
        dialog.Flags = flags;
        if (!GetOpenFileNameA(&dialog)) return false;
        fileOffset = dialog.nFileOffset;
        return true;
    }

    bool browseForFolder(const char* initialFolder, std::string& result) override {
        // The dialog writes up to MAX_PATH characters into its display-name buffer.
        char selection[MAX_PATH + 1];
        std::snprintf(selection, sizeof selection, "%s", initialFolder);
        BROWSEINFOA browse{};
        browse.pszDisplayName = selection;
        browse.lpszTitle = "Select Folder";
        browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | BIF_NEWDIALOGSTYLE;
        browse.lpfn = selectInitialFolder;
        browse.lParam = reinterpret_cast<LPARAM>(selection);
        result.clear();
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        LPITEMIDLIST item = SHBrowseForFolderA(&browse);
        bool confirmed = false;
        if (item != nullptr) {
            char path[MAX_PATH + 1] = {};
            confirmed = SHGetPathFromIDListA(item, path) != FALSE && path[0] != '\0';
            if (confirmed) result = path;
            IMalloc* shellAllocator = nullptr;
            if (SUCCEEDED(SHGetMalloc(&shellAllocator))) {
                shellAllocator->Free(item);
                shellAllocator->Release();
            }
        }
        if (SUCCEEDED(com)) CoUninitialize();
        return confirmed;
    }

    void openDocument(const char* path) override { ShellExecuteA(nullptr, "open", path, nullptr, "C:\\", SW_SHOW); }

private:
    static int CALLBACK selectInitialFolder(HWND window, UINT message, LPARAM, LPARAM data) {
        if (message == BFFM_INITIALIZED) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
        return 0;
    }
};

}  // namespace

PlatformServices* systemPlatformServices() {
    static Win32PlatformServices services;
    return &services;
}

}  // namespace qvx

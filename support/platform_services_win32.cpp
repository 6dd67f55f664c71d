#include "support/platform_services.h"

#include <windows.h>
// After windows.h:
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "support/utf8_text.h"

namespace qvx {
namespace {

// The longest path the folder dialog hands back: longer than any the job
// holds, so that a path too long is refused with a message, not lost.
constexpr DWORD kLongestFolderPath = 1024;

// Reads a value as text without asking for its type; a value with more than
// maxCharacters characters counts as absent.
std::string readSetting(const wchar_t* key, const char* name, std::size_t maxCharacters) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return {};
    const std::wstring valueName = wideFromUtf8(name);
    // Room for every character as a surrogate pair, the NUL and a byte more,
    // so that a value one character too long is seen as too long.
    std::vector<wchar_t> value(2 * maxCharacters + 2, L'\0');
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    const LONG result =
        RegQueryValueExW(opened, valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()), &bytes);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS) return {};
    // Stored texts normally carry their NUL; one stored without ends here.
    std::wstring_view text(value.data(), bytes / sizeof(wchar_t));
    text = text.substr(0, text.find(L'\0'));
    std::string utf8 = utf8FromWide(text);
    if (utf8CharacterCount(utf8) > maxCharacters) return {};
    return utf8;
}

int CALLBACK selectInitialFolder(HWND window, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

class Win32PlatformServices final : public PlatformServices {
public:
    int showMessage(const char* text, unsigned flags) override {
        // A child window as owner makes the system disable its top-level
        // window while the box is open. A window the host has destroyed
        // without closing the editor would make the box fail to show.
        HWND owner = IsWindow(messageOwner) ? messageOwner : nullptr;
        const int answer = MessageBoxW(owner, wideFromUtf8(text).c_str(), L"", flags | MB_DEFBUTTON2);
        return answer == IDYES ? 1 : 2;
    }
    void setMessageOwner(void* window) override { messageOwner = static_cast<HWND>(window); }
    std::string readSynthSetting(const char* name, std::size_t maxCharacters) override {
        return readSetting(L"SOFTWARE\\Tesmar\\Quorvex", name, maxCharacters);
    }
    std::string readConverterSetting(const char* name, std::size_t maxCharacters) override {
        return readSetting(L"SOFTWARE\\Tesmar\\QVXConverter", name, maxCharacters);
    }

    bool openFilesDialog(const char* title, const char* initialFolder, const char* filter, const char* defaultExtension,
                         unsigned flags, std::size_t capacity, std::string& choice, std::size_t& fileOffset) override {
        // The filter text is both the description and the pattern.
        const std::wstring pattern = wideFromUtf8(filter);
        const std::wstring filters = pattern + L'\0' + pattern + L'\0';
        const std::wstring wideTitle = wideFromUtf8(title);
        const std::wstring folder = wideFromUtf8(initialFolder);
        const std::wstring extension = wideFromUtf8(defaultExtension);
        std::vector<wchar_t> buffer(capacity, L'\0');
        const std::wstring initialName = wideFromUtf8(choice);
        initialName.copy(buffer.data(), capacity > 0 ? capacity - 1 : 0);

        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.lpstrFilter = filters.c_str();
        dialog.lpstrFile = buffer.data();
        dialog.nMaxFile = static_cast<DWORD>(capacity);
        dialog.lpstrInitialDir = folder.c_str();
        dialog.lpstrTitle = wideTitle.c_str();
        dialog.lpstrDefExt = extension.c_str();
        dialog.Flags = flags;
        if (!GetOpenFileNameW(&dialog)) return false;

        // One path, or the folder and the names up to an empty one: each
        // part turns into UTF-8 with its NUL, and the offset with it.
        buffer.back() = L'\0';
        const std::wstring_view all(buffer.data(), buffer.size());
        const std::size_t firstLength = all.find(L'\0');
        choice.clear();
        if (dialog.nFileOffset < firstLength) {
            choice = utf8FromWide(all.substr(0, firstLength));
            fileOffset = utf8FromWide(all.substr(0, dialog.nFileOffset)).size();
            choice.push_back('\0');
            return true;
        }
        fileOffset = 0;
        for (std::size_t at = 0; at < all.size() && (at == 0 || all[at] != L'\0');) {
            const std::size_t length = all.find(L'\0', at) - at;
            if (at == dialog.nFileOffset) fileOffset = choice.size();
            choice += utf8FromWide(all.substr(at, length));
            choice.push_back('\0');
            at += length + 1;
        }
        if (fileOffset == 0) fileOffset = choice.size();
        choice.push_back('\0');
        return true;
    }

    bool browseForFolder(const char* initialFolder, std::string& result) override {
        // The dialog writes up to MAX_PATH characters into its display-name buffer.
        wchar_t displayName[MAX_PATH + 1] = {};
        const std::wstring selection = wideFromUtf8(initialFolder);
        BROWSEINFOW browse{};
        browse.pszDisplayName = displayName;
        browse.lpszTitle = L"Select Folder";
        browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS | BIF_NEWDIALOGSTYLE;
        browse.lpfn = selectInitialFolder;
        browse.lParam = reinterpret_cast<LPARAM>(selection.c_str());
        result.clear();
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        LPITEMIDLIST item = SHBrowseForFolderW(&browse);
        bool confirmed = false;
        if (item != nullptr) {
            std::vector<wchar_t> path(kLongestFolderPath, L'\0');
            confirmed = SHGetPathFromIDListEx(item, path.data(), kLongestFolderPath, GPFIDL_DEFAULT) != FALSE &&
                        path[0] != L'\0';
            if (confirmed) result = utf8FromWide(path.data());
            IMalloc* shellAllocator = nullptr;
            if (SUCCEEDED(SHGetMalloc(&shellAllocator))) {
                shellAllocator->Free(item);
                shellAllocator->Release();
            }
        }
        if (SUCCEEDED(com)) CoUninitialize();
        return confirmed;
    }

    void openDocument(const char* path) override {
        ShellExecuteW(nullptr, L"open", wideFromUtf8(path).c_str(), nullptr, L"C:\\", SW_SHOW);
    }

    std::string moduleFolder() override {
        HMODULE module = nullptr;
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(&selectInitialFolder), &module))
            return {};
        // A path may be longer than MAX_PATH: the buffer grows until it fits.
        std::vector<wchar_t> path(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
            if (length == 0) return {};
            if (length < path.size()) {
                std::wstring_view file(path.data(), length);
                const std::size_t separator = file.find_last_of(L"\\/");
                return separator == std::wstring_view::npos ? std::string() : utf8FromWide(file.substr(0, separator));
            }
            if (path.size() >= 32768) return {};
            path.resize(path.size() * 2);
        }
    }

private:
    HWND messageOwner = nullptr;
};

}  // namespace

std::unique_ptr<PlatformServices> makeSystemPlatformServices() { return std::make_unique<Win32PlatformServices>(); }

}  // namespace qvx

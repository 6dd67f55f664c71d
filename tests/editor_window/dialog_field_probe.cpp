// Prints, in UTF-8, the text of a field of a dialog on the Wine desktop:
// dialog_field_probe TITLE CONTROL_ID (the control id in decimal or 0x hex).
// A test that types into a dialog reads back what arrived before it presses
// Return. Exit status 1 when no such dialog or field is showing.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const HWND dialog = FindWindowW(L"#32770", argv[1]);
    if (dialog == nullptr || !IsWindowVisible(dialog)) return 1;
    const HWND field = GetDlgItem(dialog, static_cast<int>(std::wcstol(argv[2], nullptr, 0)));
    if (field == nullptr) return 1;
    const LRESULT length = SendMessageW(field, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(field, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), -1, utf8.data(), bytes, nullptr, nullptr);
    utf8.back() = '\n';
    _setmode(_fileno(stdout), _O_BINARY);  // a newline, not CR LF
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    return 0;
}

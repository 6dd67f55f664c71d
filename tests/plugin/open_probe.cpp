// Plays the application that the shell opens a document with:
// open_probe RECORD DOCUMENT writes DOCUMENT, in UTF-8, and a newline into
// RECORD, so that a test sees what the shell was asked to open.

#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const int length = WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, nullptr, 0, nullptr, nullptr);
    std::string document(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, document.data(), length, nullptr, nullptr);
    document.back() = '\n';
    std::FILE* record = _wfopen(argv[1], L"wb");
    if (record == nullptr) return 1;
    std::fwrite(document.data(), 1, document.size(), record);
    return std::fclose(record) == 0 ? 0 : 1;
}

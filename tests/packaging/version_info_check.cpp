// Reads a Windows program's or module's version information back as
// Explorer's Details tab does (GetFileVersionInfoW) and compares it with
// what the build defines:
// version_info_check FILE VERSION PRODUCT COMPANY DESCRIPTION
// Exits 0 when the numbers and texts are those, 1 with each difference
// named, 2 on a usage error.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The first call only measures: with -1 as the length it counts the ending NUL too, so the buffer
// has room for it and the last resize takes it off. L"ab" measures 3 and gives a string of 2
// bytes.
std::string utf8(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), length, nullptr, nullptr);
    bytes.resize(bytes.size() - 1);
    return bytes;
}

// Raised by each failed comparison and read at the end of wmain, so one run names every difference
// instead of stopping at the first.
int problems = 0;

void expect(const std::string& what, const std::string& found, const std::string& expected) {
    if (found == expected) return;
    std::printf("%s is \"%s\", not \"%s\"\n", what.c_str(), found.c_str(), expected.c_str());
    ++problems;
}

// "1.2.3" as the four numbers of a version resource: 1, 2, 3, 0.
std::string fourNumbers(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) + "." +
           std::to_string(LOWORD(low));
}

}  // namespace

int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
    if (argc != 6) {
        std::fputs("usage: version_info_check FILE VERSION PRODUCT COMPANY DESCRIPTION\n", stderr);
        return 2;
    }
    const wchar_t* file = argv[1];
    const std::string version = utf8(argv[2]);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    if (size == 0) {
        std::printf("%s has no version information (error %lu)\n", utf8(file).c_str(), GetLastError());
        return 1;
    }
    // VerQueryValueW hands out pointers into this buffer, not copies, so it must stay alive and
    // unresized until the last text is read.
    std::vector<unsigned char> info(size);
    if (!GetFileVersionInfoW(file, 0, size, info.data())) {
        std::printf("%s: its version information cannot be read (error %lu)\n", utf8(file).c_str(), GetLastError());
        return 1;
    }

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The length of the root block counts bytes, so it is compared with the size of the structure
    // before the signature is read.
    if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed ||
        fixed->dwSignature != VS_FFI_SIGNATURE) {
        std::puts("no fixed version numbers");
        return 1;
    }
    expect("the file version", fourNumbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS), version + ".0");
    expect("the product version", fourNumbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS), version + ".0");

    // The texts, in the first language the file lists, as Explorer takes them.
    struct Translation {
        WORD language, codePage;
    }* translations = nullptr;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof *translations) {
        std::puts("no language for the version texts");
        return 1;
    }
    wchar_t block[64];
    // The texts lie in a table named by language and code page, four hex digits each: 0x0409 and
    // 0x04b0 give \StringFileInfo\040904b0\.
    std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translations->language, translations->codePage);
    // An absent text comes back as "(none)", so expect reports it as a difference and the
    // remaining texts are still checked.
    auto text = [&](const wchar_t* name) {
        wchar_t* value = nullptr;
        UINT characters = 0;
        const std::wstring query = std::wstring(block) + name;
        if (!VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &characters) ||
            value == nullptr)
            return std::string("(none)");
        return utf8(value);
    };
    expect("FileVersion", text(L"FileVersion"), version);
    expect("ProductVersion", text(L"ProductVersion"), version);
    expect("ProductName", text(L"ProductName"), utf8(argv[3]));
    expect("CompanyName", text(L"CompanyName"), utf8(argv[4]));
    const std::string description = text(L"FileDescription");
    expect("FileDescription", description, utf8(argv[5]));
    const std::string copyright = text(L"LegalCopyright");
    if (copyright.rfind("Copyright ", 0) != 0) expect("LegalCopyright", copyright, "Copyright ...");

    if (problems > 0) return 1;
    std::printf("%s: %s, %s\n", utf8(file).c_str(), version.c_str(), description.c_str());
    return 0;
}

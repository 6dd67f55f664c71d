// The converter's editor in a window of our own host, through the window's
// real message path under Wine: banks and folders dropped with a real
// DROPFILES block (wide paths in four scripts), the strips' pixels after
// each drop, a conversion started with the mouse and its message boxes
// (owned by the host's window that holds the editor), and the help button
// finding the page beside the module; a sound pack dropped as a zip and as
// its unpacked folder, converted into the files qvxconvert -r writes for
// that folder; 300 programs converted in parts, into qvxconvert's files.
//
// aplugin_window_checks [gtest options] PLUGIN DEMO_BANK OPEN_PROBE [PACK]
//   PLUGIN      the plug-in module
//   DEMO_BANK   a bank to convert (make_demo_bank's)
//   OPEN_PROBE  open_probe.exe, which the shell starts for an .html file
//   PACK        make_test_pack's folder, with qvxconvert's files for the
//               unpacked pack in its folder "expected", and for programs300.zip in
//               "programs300-expected"
// Needs a display: tests/plugin/window_checks.sh runs it on the virtual X
// server that tests/lib/x_session.sh starts.

#include <windows.h>
// After windows.h:
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/vst_host/vst_host.h"

namespace {

namespace fs = std::filesystem;
using namespace qvx::vst;
using vsthost::PluginInstance;
using vsthost::PluginModule;

std::string pluginPath, demoBankPath, openProbePath, packPath;

std::wstring wide(const std::string& utf8) {
    std::wstring text(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), -1, text.data(), static_cast<int>(text.size()));
    text.resize(text.size() - 1);
    return text;
}

std::string utf8(const std::wstring& text) {
    std::string bytes(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), -1, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(bytes.size() - 1);
    return bytes;
}

// Folders named in accented Latin, Cyrillic, CJK and with an emoji.
const std::wstring kBanksName = L"Banks J\u00F6rg \u0414\u043C\u0438\u0442\u0440\u0438\u0439 \u97F3\u8272 \U0001F3B9";
const std::wstring kExportName = L"export \u00DCn\u00EF \u0416\u0443\u043A \u51FA\u529B \U0001F39B";

// Answers every message box of this process with OK, keeping its text and
// its owner, whether the owner took input while the box was open, and
// whether the editor's window in it took drops.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer() : worker([this] { run(); }) {}
    ~MessageBoxAnswerer() {
        stop = true;
        worker.join();
    }
    std::vector<std::string> texts() {
        std::lock_guard lock(mutex);
        return answered;
    }
    struct Owner {
        HWND window;
        bool enabled;
        bool editorTakesDrops;
    };
    std::vector<Owner> owners() {
        std::lock_guard lock(mutex);
        return answeredOwners;
    }

private:
    // The box's message: the longest text of its static controls.
    static BOOL CALLBACK longestStaticText(HWND child, LPARAM found) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (lstrcmpiW(className, L"Static") != 0) return TRUE;
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
        auto* longest = reinterpret_cast<std::wstring*>(found);
        if (text.size() > longest->size()) *longest = text;
        return TRUE;
    }
    static BOOL CALLBACK visit(HWND window, LPARAM self) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (process != GetCurrentProcessId() || !IsWindowVisible(window) || std::wstring(className) != L"#32770")
            return TRUE;
        auto* answerer = reinterpret_cast<MessageBoxAnswerer*>(self);
        if (window == answerer->lastAnswered) return TRUE;  // closing already
        std::wstring text;
        EnumChildWindows(window, &longestStaticText, reinterpret_cast<LPARAM>(&text));
        HWND owner = GetWindow(window, GW_OWNER);
        HWND editor = owner != nullptr ? GetWindow(owner, GW_CHILD) : nullptr;
        const bool takesDrops = editor != nullptr && (GetWindowLongW(editor, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
        {
            std::lock_guard lock(answerer->mutex);
            answerer->answered.push_back(utf8(text));
            answerer->answeredOwners.push_back(
                {owner, owner != nullptr && IsWindowEnabled(owner) != FALSE, takesDrops});
        }
        answerer->lastAnswered = window;
        PostMessageW(window, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    void run() {
        while (!stop) {
            EnumWindows(&visit, reinterpret_cast<LPARAM>(this));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<std::string> answered;
    std::vector<Owner> answeredOwners;
    HWND lastAnswered = nullptr;
    std::thread worker;
};

LRESULT CALLBACK hostWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// A DROPFILES block as the shell makes one: wide paths, each ended by NUL,
// an empty one after the last, the point in the client area.
HDROP dropOf(const std::vector<fs::path>& paths, POINT point) {
    std::wstring list;
    for (const fs::path& path : paths) list += path.wstring() + L'\0';
    list += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
    block->pFiles = sizeof(DROPFILES);
    block->pt = point;
    block->fNC = FALSE;
    block->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(block) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// 32-bit pixels, top-down.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> values;
    std::uint32_t at(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; }
};

Pixels readPixels(HDC source, int left, int top, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
    GdiFlush();
    Pixels pixels{width, height, {}};
    const auto* values = static_cast<const std::uint32_t*>(bits);
    pixels.values.assign(values, values + static_cast<std::size_t>(width) * height);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

// A strip as the editor must paint it: the strip's bar, and the text in
// white in the editor's font, one pixel in, vertically centred, cut at the
// strip's right and bottom edges less one pixel.
Pixels expectedStrip(const std::wstring& text) {
    constexpr int kWidth = 539, kHeight = 25;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    HBRUSH bar = CreateSolidBrush(RGB(56, 26, 26));
    RECT all{0, 0, kWidth, kHeight};
    FillRect(memory, &all, bar);
    DeleteObject(bar);
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial");
    HGDIOBJ previousFont = SelectObject(memory, font);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(255, 255, 255));
    IntersectClipRect(memory, 0, 0, kWidth - 1, kHeight - 1);
    RECT box{1, 0, kWidth - 1, kHeight - 1};
    DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &box,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    Pixels pixels = readPixels(memory, 0, 0, kWidth, kHeight);
    SelectObject(memory, previousFont);
    DeleteObject(font);
    SelectObject(memory, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

class ConverterWindow : public testing::Test {
protected:
    static constexpr POINT kFilesStrip{300, 152};
    static constexpr POINT kFolderStrip{300, 252};
    static constexpr POINT kConvertButton{39, 310};
    static constexpr POINT kHelpButton{567, 35};

    void SetUp() override {
        ASSERT_TRUE(module().isLoaded()) << module().error();
        vsthost::HostRecorder::instance().reset();
        plugin = std::make_unique<PluginInstance>(module().entryPoint());
        ASSERT_NE(plugin->effect(), nullptr);
        plugin->dispatch(effOpen);
        openEditor();
        scratch = fs::temp_directory_path() /
                  ("qvx-window-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()));
        fs::create_directories(scratch);
    }
    void TearDown() override {
        if (window != nullptr) {
            plugin->dispatch(effEditClose);
            DestroyWindow(window);
        }
        plugin.reset();
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    virtual PluginModule& module() {
        static PluginModule loaded(pluginPath);
        return loaded;
    }

    void openEditor() {
        static const bool registered = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = hostWindowProcedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"QvxWindowChecks";
            return RegisterClassW(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        RECT size{0, 0, 600, 400};
        AdjustWindowRect(&size, WS_OVERLAPPEDWINDOW, FALSE);
        window =
            CreateWindowW(L"QvxWindowChecks", L"QVX window checks", WS_OVERLAPPEDWINDOW, 0, 0, size.right - size.left,
                          size.bottom - size.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, window), 1);
        ShowWindow(window, SW_SHOW);
        frame = GetWindow(window, GW_CHILD);
        ASSERT_NE(frame, nullptr);
        pump(300);
    }

    // Messages and the host's idle every 20 ms, for ms milliseconds.
    void pump(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            plugin->dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // A drop through the frame window's queue, as the shell delivers it.
    void dropZipAndCompare(const fs::path& packZip, const std::string& otherFiles =
                                                        "1 other file was left out (a read-me text, a picture "
                                                        "or the like)");
    void drop(const std::vector<fs::path>& paths, POINT where) {
        ASSERT_TRUE(PostMessageW(frame, WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf(paths, where)), 0));
        pump(300);
    }

    void click(POINT where) {
        const LPARAM at = MAKELPARAM(where.x, where.y);
        PostMessageW(frame, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(frame, WM_LBUTTONUP, 0, at);
    }

    Pixels strip(int top) {
        RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC device = GetDC(frame);
        Pixels pixels = readPixels(device, 29, top, 539, 25);
        ReleaseDC(frame, device);
        return pixels;
    }

    // The strip at top shows text, pixel for pixel.
    void expectStripShows(int top, const std::wstring& text) {
        const Pixels shown = strip(top);
        const Pixels expected = expectedStrip(text);
        int differences = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x)
                if (shown.at(x, y) != expected.at(x, y) && ++differences <= 5)
                    ADD_FAILURE() << "strip at " << top << ", pixel " << x << "," << y << ": 0x" << std::hex
                                  << shown.at(x, y) << " where 0x" << expected.at(x, y) << " shows \"" << utf8(text)
                                  << "\"";
        EXPECT_EQ(differences, 0) << utf8(text);
    }

    // Presses Convert and answers both boxes; the finish message.
    std::string convert() {
        const std::size_t before = boxes.texts().size();
        click(kConvertButton);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (boxes.texts().size() < before + 2 && std::chrono::steady_clock::now() < deadline) pump(100);
        const std::vector<std::string> texts = boxes.texts();
        if (texts.size() != before + 2) {
            ADD_FAILURE() << "no finish message";
            return {};
        }
        EXPECT_EQ(texts[before], "Started Converting");
        return texts[before + 1];
    }

    // Converts the chosen banks into a new export folder, which then holds
    // the files of expected, byte for byte.
    void convertAndCompare(const fs::path& expected);

    fs::path folderWithBanks(const std::wstring& name, const std::vector<std::wstring>& banks) {
        const fs::path folder = scratch / name;
        fs::create_directories(folder);
        for (const std::wstring& bank : banks) fs::copy_file(fs::path(wide(demoBankPath)), folder / bank);
        return folder;
    }

    std::unique_ptr<PluginInstance> plugin;
    HWND window = nullptr;
    HWND frame = nullptr;
    fs::path scratch;
    MessageBoxAnswerer boxes;
};

TEST_F(ConverterWindow, DroppedBanksAndFoldersShowInTheStripsAndConvert) {
    expectStripShows(140, L"None");
    const fs::path banks = folderWithBanks(kBanksName, {L"b.fxb", L"a.fxb", L"\u97F3.fxb"});
    std::ofstream(banks / L"notes.txt") << "not a bank";

    // One bank and a text file onto the files strip: the bank by its full
    // path, the text file left out with a message.
    drop({banks / L"a.fxb", banks / L"notes.txt"}, kFilesStrip);
    expectStripShows(140, (banks / L"a.fxb").wstring());
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0],
              "Only banks and programs (*.fxb, *.fxp) are converted, also those in folders and zip archives. Left "
              "out:\n\nnotes.txt");

    // The folder anywhere but the export row: its banks, sorted; the text
    // file in it counted.
    drop({banks}, POINT{300, 320});
    expectStripShows(140, L"a.fxb, b.fxb, \u97F3.fxb");
    expectStripShows(240, L"None");
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[1],
              "Only banks and programs (*.fxb, *.fxp) are converted, also those in folders and zip archives. Left "
              "out:\n\n1 other file was left out (a read-me text, a picture or the like): only banks and programs "
              "are converted.");

    // A folder onto the export row's strip: the export folder.
    const fs::path exportFolder = scratch / kExportName;
    fs::create_directories(exportFolder);
    drop({exportFolder}, kFolderStrip);
    expectStripShows(240, exportFolder.wstring());
    EXPECT_EQ(boxes.texts().size(), 2u);

    click(kConvertButton);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (boxes.texts().size() < 4 && std::chrono::steady_clock::now() < deadline) pump(100);
    const std::vector<std::string> texts = boxes.texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], "Started Converting");
    EXPECT_EQ(texts[3], "Finished Converting\n\n384 patches written to " + utf8(exportFolder.wstring()));
    // Every box belongs to the window that holds the editor, which takes no
    // clicks or drops while one is open; afterwards it takes both again.
    for (const MessageBoxAnswerer::Owner& owner : boxes.owners()) {
        EXPECT_EQ(owner.window, window);
        EXPECT_FALSE(owner.enabled);
        EXPECT_FALSE(owner.editorTakesDrops);
    }
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_NE(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    int patches = 0;
    for (const auto& entry : fs::directory_iterator(exportFolder)) patches += entry.path().extension() == ".repatch";
    EXPECT_EQ(patches, 384);
}

// Every file under folder, by its path inside it, with its bytes.
std::map<std::wstring, std::string> filesUnder(const fs::path& folder) {
    std::map<std::wstring, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(folder).wstring()] =
            std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    return files;
}

void ConverterWindow::convertAndCompare(const fs::path& expected) {
    const fs::path exportFolder = scratch / kExportName;
    fs::create_directories(exportFolder);
    drop({exportFolder}, kFolderStrip);
    const auto wanted = filesUnder(expected);
    EXPECT_EQ(convert(), "Finished Converting\n\n" + std::to_string(wanted.size()) + " patches written to " +
                             utf8(exportFolder.wstring()));
    const auto written = filesUnder(exportFolder);
    EXPECT_EQ(written.size(), wanted.size());
    EXPECT_TRUE(written == wanted) << "the plug-in's files differ from qvxconvert's";
}

// The test pack's banks and program in qvxconvert's order, as the files
// strip shows them, whether the pack is dropped as a zip or as a folder.
constexpr const wchar_t* kPackBanksShown =
    L"Growl.fxb, Growl (copy).fxb, Cr\u00E8me.fxb, bank 2.fxb, bank 10.fxb, Single.fxp, \u03A9mega.FXB";

// The zip at packZip (inside the pack's folder), dropped as pack.zip, gives
// the files that qvxconvert writes for the unpacked folder; the message
// counts otherFiles (the read-me, and a Mac's metadata) as left out.
void ConverterWindow::dropZipAndCompare(const fs::path& packZip, const std::string& otherFiles) {
    const fs::path pack = fs::path(wide(packPath));
    const fs::path zip = scratch / kBanksName / L"pack.zip";
    fs::create_directories(zip.parent_path());
    fs::copy_file(pack / packZip, zip);

    drop({zip}, kFilesStrip);
    expectStripShows(140, kPackBanksShown);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0],
              "Only banks and programs (*.fxb, *.fxp) are converted, also those in folders and zip archives. Left "
              "out:\n\npack.zip/Extras/more.zip (an archive inside an archive, which is not opened)\n\n" +
                  otherFiles + ": only banks and programs are converted.");
    convertAndCompare(pack / L"expected");
}

// The unpacked pack dropped as a folder: its banks and programs at every
// depth, and the files qvxconvert -r writes for it.
TEST_F(ConverterWindow, ADroppedNestedFolderGivesTheFilesOfQvxconvertR) {
    if (packPath.empty()) GTEST_SKIP() << "no pack given";
    const fs::path pack = fs::path(wide(packPath));
    const fs::path folder = scratch / kBanksName / L"pack";
    fs::create_directories(folder);
    fs::copy(pack / L"pack", folder, fs::copy_options::recursive);

    drop({folder}, kFilesStrip);
    expectStripShows(140, kPackBanksShown);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0],
              "Only banks and programs (*.fxb, *.fxp) are converted, also those in folders and zip archives. Left "
              "out:\n\npack\\Extras\\more.zip (a zip archive inside a folder, which is not opened: drop the zip "
              "itself)\n\n1 other file was left out (a read-me text, a picture or the like): only banks and programs "
              "are converted.");
    convertAndCompare(pack / L"expected");
}

// 300 programs in a zip: the first 256 are chosen, and each Convert takes
// the next part, into the files qvxconvert writes for the whole zip.
TEST_F(ConverterWindow, AChoiceOfMoreThan256IsConvertedInParts) {
    if (packPath.empty()) GTEST_SKIP() << "no pack given";
    const fs::path pack = fs::path(wide(packPath));
    drop({pack / L"programs300.zip"}, kFilesStrip);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0],
              "You chose 300 banks; the converter takes 256 at a time.\n\nThe first 256 are chosen now. After you "
              "convert them, the other 44 (from \"p 257.fxp\" on) are chosen for you: press CONVERT again to "
              "convert them too.");

    const fs::path exportFolder = scratch / kExportName;
    fs::create_directories(exportFolder);
    drop({exportFolder}, kFolderStrip);
    const std::string folder = utf8(exportFolder.wstring());
    EXPECT_EQ(convert(), "Finished Converting\n\n256 patches written to " + folder +
                             "\n\nBanks 257 to 300 of the 300 you chose (from \"p 257.fxp\" on) are chosen now: "
                             "press CONVERT to convert them.");
    EXPECT_EQ(convert(), "Finished Converting\n\n44 patches written to " + folder +
                             "\n\nThat was the last part of the 300 banks "
                             "you chose.");
    const auto expected = filesUnder(pack / L"programs300-expected");
    const auto written = filesUnder(exportFolder);
    EXPECT_EQ(written.size(), 300u);
    EXPECT_TRUE(written == expected) << "the plug-in's files differ from qvxconvert's";
}

TEST_F(ConverterWindow, ADroppedZipGivesTheFilesOfItsUnpackedFolder) {
    if (packPath.empty()) GTEST_SKIP() << "no pack given";
    dropZipAndCompare(L"pack.zip");
}

// Each folder of it in another of the methods that 7-Zip offers.
TEST_F(ConverterWindow, AZipOfEveryMethodGivesTheSameFiles) {
    if (packPath.empty()) GTEST_SKIP() << "no pack given";
    dropZipAndCompare(fs::path(L"methods") / L"mixed.zip");
}

// Names in UTF-8 without the flag that says so, as Info-ZIP's zip stores
// them on Linux and macOS: the strip shows them as the unpacked folder has
// them.
TEST_F(ConverterWindow, AZipOfInfoZipsNamesShowsThemAsTheyAre) {
    if (packPath.empty()) GTEST_SKIP() << "no pack given";
    dropZipAndCompare(fs::path(L"names") / L"Info-ZIP.zip");
}

// A stick from a Mac, zipped: an AppleDouble file beside every file, left
// out and counted as other files.
TEST_F(ConverterWindow, AZipOfAMacsStickLeavesItsMetadataOut) {
    if (packPath.empty()) GTEST_SKIP() << "no pack given";
    dropZipAndCompare(fs::path(L"mac") / L"stick.zip",
                      "10 other files were left out (read-me texts, pictures and the like)");
}

// The module copied into a folder named in four scripts, with or without
// the help page beside it; the shell opens .html files with the probe,
// which writes down what it was given.
class ConverterHelp : public ConverterWindow {
protected:
    void SetUp() override {
        const fs::path built = fs::path(wide(pluginPath));
        home = fs::temp_directory_path() / (L"qvx-help-" + std::to_wstring(GetCurrentProcessId()) + L" " + kBanksName);
        fs::create_directories(home);
        fs::copy_file(built, home / built.filename(), fs::copy_options::overwrite_existing);
        const fs::path page = built.parent_path() / L"QVX_RE_Converter Help.html";
        ASSERT_TRUE(fs::exists(page)) << "the build makes the help page beside the module";
        fs::copy_file(page, home / page.filename(), fs::copy_options::overwrite_existing);
        copy = std::make_unique<PluginModule>(utf8((home / built.filename()).wstring()));
        probeRecord = home / L"opened.txt";
        associateHtmlWithProbe();
        ConverterWindow::SetUp();
    }
    void TearDown() override {
        ConverterWindow::TearDown();
        // The prefix's own association comes back.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"QvxOpenProbe");
        if (previousHtmlClass.empty())
            RegDeleteTreeW(HKEY_CLASSES_ROOT, L".html");
        else
            setDefaultValue(L".html", previousHtmlClass);
        copy.reset();
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }
    PluginModule& module() override { return *copy; }

    static void setDefaultValue(const wchar_t* key, const std::wstring& value) {
        RegSetKeyValueW(HKEY_CLASSES_ROOT, key, nullptr, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

    // Wine's classes root has no per-user part: the association goes there
    // and the prefix's own is put back afterwards.
    void associateHtmlWithProbe() {
        wchar_t previous[256] = {};
        DWORD size = sizeof previous;
        if (RegGetValueW(HKEY_CLASSES_ROOT, L".html", nullptr, RRF_RT_REG_SZ, nullptr, previous, &size) ==
            ERROR_SUCCESS)
            previousHtmlClass = previous;
        setDefaultValue(L".html", L"QvxOpenProbe");
        setDefaultValue(L"QvxOpenProbe\\shell\\open\\command", L"\"" + fs::path(wide(openProbePath)).wstring() +
                                                                   L"\" \"" + probeRecord.wstring() + L"\" \"%1\"");
    }

    std::string waitForProbe() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pump(100);
            std::ifstream record(probeRecord, std::ios::binary);
            std::string opened((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
            if (!opened.empty() && opened.back() == '\n') return opened.substr(0, opened.size() - 1);
        }
        return {};
    }

    fs::path home;
    fs::path probeRecord;
    std::wstring previousHtmlClass;
    std::unique_ptr<PluginModule> copy;
};

TEST_F(ConverterHelp, ThePageBesideTheModuleOpensAndWithoutItAMessageHelps) {
    click(kHelpButton);
    EXPECT_EQ(waitForProbe(), utf8((home / L"QVX_RE_Converter Help.html").wstring()));
    EXPECT_TRUE(boxes.texts().empty());

    fs::remove(home / L"QVX_RE_Converter Help.html");
    click(kHelpButton);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (boxes.texts().empty() && std::chrono::steady_clock::now() < deadline) pump(100);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.owners()[0].window, window);
    EXPECT_FALSE(boxes.owners()[0].enabled);
    EXPECT_FALSE(boxes.owners()[0].editorTakesDrops);
    EXPECT_EQ(boxes.texts()[0].rfind("QVX Repatch Converter ", 0), 0u) << boxes.texts()[0];
    EXPECT_NE(boxes.texts()[0].find("\n1. SET ORIGINAL FILES"), std::string::npos) << boxes.texts()[0];
}

}  // namespace

int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 4 && argc != 5) {
        std::fputs("usage: aplugin_window_checks [gtest options] PLUGIN DEMO_BANK OPEN_PROBE [PACK]\n", stderr);
        return 2;
    }
    pluginPath = utf8(argv[1]);
    demoBankPath = utf8(argv[2]);
    openProbePath = utf8(argv[3]);
    if (argc == 5) packPath = utf8(argv[4]);
    return RUN_ALL_TESTS();
}

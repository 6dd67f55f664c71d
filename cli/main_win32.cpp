// qvxconvert's entry point on Windows: the arguments come from the system as
// UTF-16 (wmain), so that any file name reaches the command; what it prints
// shows in a console window in any script, and output redirected to a file
// or a pipe is UTF-8.

#include <windows.h>

#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/standard_output.h"
#include "cli/stop_signals.h"
#include "support/utf8_text.h"

namespace {

// Writes the UTF-8 text it is given to a console window as UTF-16 with
// WriteConsoleW, whole characters at a time: a character cut between two
// writes waits for its rest.
class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console(console) {}
    ~ConsoleBuffer() override { writeWholeCharacters(); }
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

protected:
    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
        pending.push_back(traits_type::to_char_type(character));
        if (pending.back() == '\n') writeWholeCharacters();
        return character;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending.append(text, static_cast<std::size_t>(count));
        if (pending.find('\n') != std::string::npos || pending.size() >= kWriteAtLength) writeWholeCharacters();
        return count;
    }
    int sync() override {
        writeWholeCharacters();
        return 0;
    }

private:
    static constexpr std::size_t kWriteAtLength = 4096;

    // How much of pending ends on a character's end.
    std::size_t wholeLength() const {
        std::size_t lead = pending.size();
        for (std::size_t back = 0; back < 4 && lead > 0; ++back) {
            const auto byte = static_cast<unsigned char>(pending[lead - 1]);
            --lead;
            if ((byte & 0xC0) != 0x80) {
                const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
                return lead + length > pending.size() ? lead : pending.size();
            }
        }
        return pending.size();
    }

    void writeWholeCharacters() {
        const std::size_t whole = wholeLength();
        if (whole == 0) return;
        const std::wstring wide = qvx::wideFromUtf8(std::string_view(pending).substr(0, whole));
        for (std::size_t written = 0; written < wide.size();) {
            DWORD done = 0;
            const auto count = static_cast<DWORD>(wide.size() - written);
            if (!WriteConsoleW(console, wide.data() + written, count, &done, nullptr) || done == 0) break;
            written += done;
        }
        pending.erase(0, whole);
    }

    HANDLE console;
    std::string pending;
};

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(qvx::utf8FromWide(argv[i]));

    qvx::cli::removeTemporaryFilesWhenStopped();
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    const bool errorIsConsole = isConsole(error);
    ConsoleBuffer outputConsole(output);
    ConsoleBuffer errorConsole(error);
    std::streambuf* const outputBuffer = std::cout.rdbuf();
    std::streambuf* const errorBuffer = std::cerr.rdbuf();
    // Output into a file or a pipe: a write that fails is reported.
    std::optional<qvx::cli::StandardOutput> redirected;
    if (isConsole(output))
        std::cout.rdbuf(&outputConsole);
    else
        redirected.emplace();
    if (errorIsConsole) std::cerr.rdbuf(&errorConsole);

    int status = qvx::cli::runCommandLine(arguments, errorIsConsole);

    std::cout.flush();
    if (redirected) status = redirected->finish(status);
    std::cerr.flush();
    redirected.reset();
    std::cout.rdbuf(outputBuffer);
    std::cerr.rdbuf(errorBuffer);
    return status;
}

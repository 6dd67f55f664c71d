// Writes the demo bank, or a library of banks ("bank 1.fxb" to "bank COUNT.fxb":
// the demo's program names in every bank, other values in each).

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/file_output.h"
#include "tools/demo_bank.h"

namespace {

constexpr std::uint32_t kSynthesizerId = 0x51565842;  // 'QVXB'

bool writeBank(const std::filesystem::path& path, std::uint32_t variant) {
    const auto bytes = qvx::encodeBankFile(qvx::demo::demoPrograms(variant), kSynthesizerId);
    const qvx::FileWriteResult written =
        qvx::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (written.ok()) return true;
    std::fprintf(stderr, "make_demo_bank: %s: %s\n", path.string().c_str(), written.reason().c_str());
    return false;
}

constexpr const char* kUsage =
    "usage: make_demo_bank [PATH]                  the demo bank (default demo.fxb)\n"
    "       make_demo_bank --library COUNT FOLDER  \"bank 1.fxb\" to \"bank COUNT.fxb\" in FOLDER\n"
    "       make_demo_bank --help\n"
    "A PATH that starts with '-' follows \"--\".\n";

int usageError(const std::string& problem) {
    std::fprintf(stderr, "make_demo_bank: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!arguments.empty() && arguments[0] == "--library") {
        if (arguments.size() != 3) return usageError("--library needs COUNT and FOLDER");
        const std::string& countText = arguments[1];
        unsigned long count = 0;
        const auto [end, error] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
        if (countText.empty() || error != std::errc{} || end != countText.data() + countText.size())
            return usageError("COUNT '" + countText + "' is not a whole number");
        const std::filesystem::path folder = arguments[2];
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        for (unsigned long b = 1; b <= count; ++b)
            if (!writeBank(folder / ("bank " + std::to_string(b) + ".fxb"), static_cast<std::uint32_t>(b))) return 1;
        return 0;
    }
    if (!arguments.empty() && arguments[0] == "--")
        arguments.erase(arguments.begin());
    else if (!arguments.empty() && arguments[0].size() > 1 && arguments[0][0] == '-')
        return usageError("unknown option '" + arguments[0] + "'");
    if (arguments.size() > 1) return usageError("one PATH at most");
    return writeBank(arguments.empty() ? "demo.fxb" : arguments[0], 0) ? 0 : 1;
}

// Writes the demo bank, or a library of banks:
//   make_demo_bank [PATH]                  the demo bank (default demo.fxb)
//   make_demo_bank --library COUNT FOLDER  "bank 1.fxb" to "bank COUNT.fxb":
//       the demo's program names in every bank, other values in each

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/file_output.h"
#include "tools/demo_bank.h"

namespace {

constexpr std::uint32_t kSynthesizerId = 0x51565842;  // 'QVXB'

bool writeBank(const std::filesystem::path& path, std::uint32_t variant) {
    const auto bytes = qvx::encodeBankFile(qvx::demo::demoPrograms(variant), kSynthesizerId);
    const std::string error =
        qvx::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
            .error;
    if (error.empty()) return true;
    std::fprintf(stderr, "make_demo_bank: %s: %s\n", path.string().c_str(), error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--library") {
        const unsigned long count = std::strtoul(argv[2], nullptr, 10);
        const std::filesystem::path folder = argv[3];
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        for (unsigned long b = 1; b <= count; ++b)
            if (!writeBank(folder / ("bank " + std::to_string(b) + ".fxb"), static_cast<std::uint32_t>(b))) return 1;
        return 0;
    }
    if (argc > 2) {
        std::fputs("usage: make_demo_bank [PATH] | make_demo_bank --library COUNT FOLDER\n", stderr);
        return 2;
    }
    return writeBank(argc == 2 ? argv[1] : "demo.fxb", 0) ? 0 : 1;
}

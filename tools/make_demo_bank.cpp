// Writes the demo bank: make_demo_bank [PATH] (default demo.fxb).

#include <cstdio>
#include <string>

#include "support/file_output.h"
#include "tools/demo_bank.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fputs("usage: make_demo_bank [PATH]\n", stderr);
        return 2;
    }
    const std::string path = argc == 2 ? argv[1] : "demo.fxb";
    constexpr std::uint32_t kSynthesizerId = 0x51565842;  // 'QVXB'
    const auto bytes = qvx::encodeBankFile(qvx::demo::demoPrograms(), kSynthesizerId);
    const std::string error = qvx::writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!error.empty()) {
        std::fprintf(stderr, "make_demo_bank: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// Fuzz target: the whole way from the bytes of one input file to patch texts
// and file names. Any crash, sanitizer report or broken promise below is a
// finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conversion/bank_reader.h"
#include "conversion/program_conversion.h"
#include "conversion/repatch_writer.h"
#include "conversion/version_migration.h"
#include "support/patch_file_names.h"
#include "support/unique_names.h"

namespace {

void require(bool promise, const char* what) {
    if (promise) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// Every line ends with CR LF, and nothing but printable ASCII is between.
bool isPatchTextShape(std::string_view text) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 == text.size() || text[i + 1] != '\n') return false;
            ++lines;
            ++i;
        } else if (c < 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return lines == qvx::kPatchLineCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qvx::SourceFile source;
    if (!qvx::parseSourceFile(data, size, source).ok()) {
        require(source.programs.empty(), "a refused file fills no programs");
        return 0;
    }
    require(source.programs.size() == (source.kind == qvx::SourceKind::Bank ? qvx::kBankProgramCount : 1),
            "a bank has 128 programs, a program file one");
    qvx::migrateSourceFile(source);

    qvx::PropertySet properties;
    qvx::PatchTextBuffer buffer;
    qvx::UniqueNames names;
    for (std::size_t g = 0; g < source.programs.size(); ++g) {
        qvx::convertProgram(source.programs[g].record, properties);
        const std::string_view text = buffer.build(properties, "com.example.Fuzz");
        require(text == qvx::patchText(properties, "com.example.Fuzz"), "the reused buffer gives the same text");
        require(isPatchTextShape(text), "a patch is 1936 lines of printable text, each ended by CR LF");
        require(text.ends_with("</JukeboxPatch>\r\n"), "a patch ends with its root element");

        const std::string name = names.claim(
            qvx::programFileName(source.programs[g].record.name.data(), static_cast<int>(g + 1)), qvx::kPatchExtension);
        require(!name.empty() && name.find_first_of("/\\:") == std::string::npos, "a file name is one plain name");
        require(name.size() <= 24 + 6, "a file name is short");  // 24 characters and " NNN" of a repeated one
    }
    return 0;
}

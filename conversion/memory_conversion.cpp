#include "conversion/memory_conversion.h"

#include <filesystem>

#include "conversion/program_conversion.h"
#include "conversion/program_outcome.h"
#include "conversion/version_migration.h"
#include "support/utf8_text.h"

namespace qvx {

MemoryConversion::MemoryConversion(MemoryConversionOptions options)
    : options_(std::move(options)), naming_(options_.perBank) {}

ConvertedInput MemoryConversion::convert(std::string_view inputName, const std::uint8_t* data, std::size_t size) {
    ConvertedInput input;
    SourceFile source;
    input.refusal = parseSourceFile(data, size, source);
    if (!input.refusal.empty()) return input;
    input.kind = source.kind;
    input.warnings = std::move(source.warnings);
    migrateSourceFile(source);
    InputNames names = naming_.name(utf8FromPath(pathFromUtf8(inputName).stem()), source);
    input.folder = std::move(names.folder);
    input.programs.resize(source.programs.size());
    for (std::size_t g = 0; g < source.programs.size(); ++g) {
        ConvertedProgram& program = input.programs[g];
        describeProgram(program, source.programs[g], g);
        program.patchFile = input.folder.empty() ? names.patchFiles[g] : input.folder + "/" + names.patchFiles[g];
        if (options_.listOnly && !options_.skipIdentical) continue;
        convertProgram(source.programs[g].record, properties_);
        const std::string_view text = text_.build(properties_, options_.productId);
        if (options_.skipIdentical && takenByEarlierText(firstOfText_, fingerprintOf(text), program.patchFile, program))
            continue;
        if (!options_.listOnly) program.text = text;
    }
    return input;
}

}  // namespace qvx

#include "conversion/memory_conversion.h"

#include <filesystem>

#include "conversion/program_conversion.h"
#include "conversion/program_outcome.h"
#include "support/utf8_text.h"

namespace qvx {

MemoryConversion::MemoryConversion(MemoryConversionOptions options)
    : options_(std::move(options)), naming_(options_.perBank) {}

ConvertedInput MemoryConversion::convert(std::string_view inputName, const std::uint8_t* data, std::size_t size) {
    ConvertedInput input;
    SourceFile source;
    if (!takeReadInput(input, parseSourceFile(data, size, source), source)) return input;
    const InputNames names = naming_.name(utf8FromPath(pathFromUtf8(inputName).stem()), source);
    input.folder = names.folder;
    describePrograms(input, source, names,
                     [&](const std::string& name) { return input.folder.empty() ? name : input.folder + "/" + name; });
    if (options_.listOnly && !options_.skipIdentical) return input;
    for (std::size_t g = 0; g < source.programs.size(); ++g) {
        ConvertedProgram& program = input.programs[g];
        convertProgram(source.programs[g].record, properties_);
        const std::string_view text = text_.build(properties_, options_.productId);
        if (options_.skipIdentical && takenByEarlierText(firstOfText_, fingerprintOf(text), program.file, program))
            continue;
        if (!options_.listOnly) program.text = text;
    }
    return input;
}

}  // namespace qvx

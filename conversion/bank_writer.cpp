#include "conversion/bank_writer.h"

#include <algorithm>
#include <bit>
#include <string_view>

#include "conversion/bank_reader.h"

namespace qvx {
namespace {

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    void tag(std::string_view four) { bytes_.insert(bytes_.end(), four.begin(), four.begin() + 4); }
    void word(std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    void text(const std::string& value, std::size_t field) {
        const std::size_t length = std::min(value.size(), field);
        bytes_.insert(bytes_.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
        zeros(field - length);
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

constexpr std::uint32_t kFormatVersion = 1;
constexpr std::uint32_t kProgramVersion = 1;

void writeProgramBlock(ByteWriter& out, const ProgramImage& program, std::uint32_t pluginId) {
    out.tag("CcnK");
    out.word(static_cast<std::uint32_t>(kProgramBlockSize - 8));  // bytes after this field
    out.tag("FxCk");
    out.word(kFormatVersion);
    out.word(pluginId);
    out.word(kProgramVersion);
    out.word(static_cast<std::uint32_t>(kFileParamCount));
    out.text(program.name, kProgramNameFieldSize);
    for (const float value : program.params) out.word(std::bit_cast<std::uint32_t>(value));
}

}  // namespace

std::vector<std::uint8_t> encodeBankFile(const std::vector<ProgramImage>& programs, std::uint32_t pluginId) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kBankFileSize);
    ByteWriter out(bytes);
    out.tag("CcnK");
    out.word(static_cast<std::uint32_t>(kBankFileSize - 8));
    out.tag("FxBk");
    out.word(kFormatVersion);
    out.word(pluginId);
    out.word(kProgramVersion);
    out.word(static_cast<std::uint32_t>(kBankProgramCount));
    out.zeros(128);
    const ProgramImage empty;
    for (std::size_t g = 0; g < kBankProgramCount; ++g)
        writeProgramBlock(out, g < programs.size() ? programs[g] : empty, pluginId);
    return bytes;
}

std::vector<std::uint8_t> encodeProgramFile(const ProgramImage& program, std::uint32_t pluginId) {
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    writeProgramBlock(out, program, pluginId);
    return bytes;
}

}  // namespace qvx

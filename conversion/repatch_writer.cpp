#include "conversion/repatch_writer.h"

#include <array>

#include "conversion/number_text.h"
#include "support/file_output.h"

namespace qvx {
namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kValueEnd = "\r\n           </Value>\r\n";

void appendLine(std::string& out, std::string_view text) {
    out += text;
    out += kEol;
}

// Everything of a property's three lines that comes before its value text;
// built once, since it depends on the catalogue alone.
const std::array<std::string, kPropertyCount>& valueOpenings() {
    static const auto openings = [] {
        std::array<std::string, kPropertyCount> lines;
        const auto& catalogue = propertyCatalogue();
        for (std::size_t p = 0; p < kPropertyCount; ++p) {
            const bool isBoolean = catalogue[p].kind == PropertyKind::Boolean;
            lines[p] = R"(           <Value property=")";
            lines[p] += catalogue[p].name;
            lines[p] += isBoolean ? R"("  type="boolean" >)" : R"("  type="number" >)";
            lines[p] += kEol;
            lines[p] += "               ";
        }
        return lines;
    }();
    return openings;
}

}  // namespace

void appendPatchText(std::string& out, const PropertySet& properties, std::string_view productId) {
    const auto& catalogue = propertyCatalogue();
    const auto& openings = valueOpenings();
    appendLine(out, R"(<?xml version="1.0"?>)");
    appendLine(out, R"(<JukeboxPatch version="1.0" >)");
    appendLine(out, "    <DeviceNameInEnglish>");
    appendLine(out, "                 QuorvexRE Instrument");
    appendLine(out, "    </DeviceNameInEnglish>");
    out += R"(    <Properties deviceProductID=")";
    out += productId;
    appendLine(out, R"("  deviceVersion="1.0.4f4" >)");
    appendLine(out, R"(        <Object name="custom_properties" >)");
    for (std::size_t p = 0; p < kPropertyCount; ++p) {
        out += openings[p];
        if (catalogue[p].kind == PropertyKind::Boolean) out += properties.text(p);
        else appendNumberText(out, static_cast<double>(properties.values[p]));
        out += kValueEnd;
    }
    appendLine(out, "        </Object>");
    appendLine(out, "    </Properties>");
    appendLine(out, "</JukeboxPatch>");
}

std::string patchText(const PropertySet& properties, std::string_view productId) {
    std::string out;
    out.reserve(kTypicalPatchSize);
    appendPatchText(out, properties, productId);
    return out;
}

std::string writeRepatchFile(const std::filesystem::path& path, const PropertySet& properties,
                             std::string_view productId, std::string& textBuffer) {
    textBuffer.clear();
    appendPatchText(textBuffer, properties, productId);
    return writeFileAtomically(path, textBuffer);
}

}  // namespace qvx

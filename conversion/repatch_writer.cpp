#include "conversion/repatch_writer.h"

#include "conversion/number_text.h"
#include "support/file_output.h"

namespace qvx {
namespace {

constexpr std::string_view kEol = "\r\n";

void appendLine(std::string& out, std::string_view text) {
    out += text;
    out += kEol;
}

}  // namespace

std::string patchText(const PropertySet& properties, std::string_view productId) {
    const auto& catalogue = propertyCatalogue();
    std::string out;
    out.reserve(120 * 1024);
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
        const bool isBoolean = catalogue[p].kind == PropertyKind::Boolean;
        out += R"(           <Value property=")";
        out += catalogue[p].name;
        out += isBoolean ? R"("  type="boolean" >)" : R"("  type="number" >)";
        out += kEol;
        out += "               ";
        if (isBoolean) out += properties.text(p);
        else appendNumberText(out, static_cast<double>(properties.values[p]));
        out += kEol;
        appendLine(out, "           </Value>");
    }
    appendLine(out, "        </Object>");
    appendLine(out, "    </Properties>");
    appendLine(out, "</JukeboxPatch>");
    return out;
}

std::string writeRepatchFile(const std::filesystem::path& path, const PropertySet& properties,
                             std::string_view productId) {
    return writeFileAtomically(path, patchText(properties, productId));
}

}  // namespace qvx

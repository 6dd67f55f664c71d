#include "conversion/repatch_writer.h"

#include <array>
#include <cstring>

#include "conversion/number_text.h"
#include "support/file_output.h"

namespace qvx {
namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kHead =
    "<?xml version=\"1.0\"?>\r\n"
    "<JukeboxPatch version=\"1.0\" >\r\n"
    "    <DeviceNameInEnglish>\r\n"
    "                 QuorvexRE Instrument\r\n"
    "    </DeviceNameInEnglish>\r\n"
    "    <Properties deviceProductID=\"";
constexpr std::string_view kAfterProductId =
    "\"  deviceVersion=\"1.0.4f4\" >\r\n"
    "        <Object name=\"custom_properties\" >\r\n";
constexpr std::string_view kValueEnd = "\r\n           </Value>\r\n";
constexpr std::string_view kTail =
    "        </Object>\r\n"
    "    </Properties>\r\n"
    "</JukeboxPatch>\r\n";

// What of the text depends on the catalogue alone, built once: everything of
// a property's three lines before its value, and the most the whole text can
// take apart from the product identifier.
struct PatchLayout {
    std::array<std::string, kPropertyCount> valueOpenings;
    std::size_t largestText = 0;
};

const PatchLayout& patchLayout() {
    static const PatchLayout layout = [] {
        PatchLayout built;
        const auto& catalogue = propertyCatalogue();
        built.largestText = kHead.size() + kAfterProductId.size() + kTail.size();
        for (std::size_t p = 0; p < kPropertyCount; ++p) {
            const bool isBoolean = catalogue[p].kind == PropertyKind::Boolean;
            std::string& line = built.valueOpenings[p];
            line = R"(           <Value property=")";
            line += catalogue[p].name;
            line += isBoolean ? R"("  type="boolean" >)" : R"("  type="number" >)";
            line += kEol;
            line += "               ";
            built.largestText += line.size() + (isBoolean ? kTextSize - 1 : kMaxNumberTextSize) + kValueEnd.size();
        }
        return built;
    }();
    return layout;
}

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

}  // namespace

std::size_t largestPatchText(std::string_view productId) { return patchLayout().largestText + productId.size(); }

char* writePatchText(char* at, const PropertySet& properties, std::string_view productId) {
    const auto& catalogue = propertyCatalogue();
    const PatchLayout& layout = patchLayout();
    at = put(at, kHead);
    at = put(at, productId);
    at = put(at, kAfterProductId);
    for (std::size_t p = 0; p < kPropertyCount; ++p) {
        at = put(at, layout.valueOpenings[p]);
        if (catalogue[p].kind == PropertyKind::Boolean) at = put(at, properties.text(p));
        else at = writeNumberText(at, static_cast<double>(properties.values[p]));
        at = put(at, kValueEnd);
    }
    return put(at, kTail);
}

void appendPatchText(std::string& out, const PropertySet& properties, std::string_view productId) {
    const std::size_t start = out.size();
    out.resize(start + largestPatchText(productId));
    char* end = writePatchText(out.data() + start, properties, productId);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string_view PatchTextBuffer::build(const PropertySet& properties, std::string_view productId) {
    const std::size_t needed = largestPatchText(productId);
    if (size_ < needed) {
        memory_ = std::make_unique<char[]>(needed);
        size_ = needed;
    }
    const char* end = writePatchText(memory_.get(), properties, productId);
    return {memory_.get(), static_cast<std::size_t>(end - memory_.get())};
}

std::string patchText(const PropertySet& properties, std::string_view productId) {
    std::string out;
    out.reserve(kTypicalPatchSize);
    appendPatchText(out, properties, productId);
    return out;
}

std::string writeRepatchFile(const std::filesystem::path& path, const PropertySet& properties,
                             std::string_view productId, PatchTextBuffer& buffer) {
    return writeFileAtomically(path, buffer.build(properties, productId));
}

}  // namespace qvx

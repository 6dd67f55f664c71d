#include "conversion/repatch_writer.h"

#include <array>
#include <cstring>

#include "conversion/number_text.h"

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

// What of the text depends on the catalogue alone, built once: the constant
// text before each property's value (the end of the property before it
// included), and the most the whole text can take apart from the product
// identifier.
struct PatchLayout {
    std::array<std::string, kPropertyCount> beforeValue;
    std::string afterLastValue;
    std::size_t largestText = 0;
};

const PatchLayout& patchLayout() {
    static const PatchLayout layout = [] {
        PatchLayout built;
        const auto& catalogue = propertyCatalogue();
        for (std::size_t p = 0; p < kPropertyCount; ++p) {
            const bool isBoolean = catalogue[p].kind == PropertyKind::Boolean;
            std::string& text = built.beforeValue[p];
            if (p > 0) text = kValueEnd;
            text += R"(           <Value property=")";
            text += catalogue[p].name;
            text += isBoolean ? R"("  type="boolean" >)" : R"("  type="number" >)";
            text += kEol;
            text += "               ";
            built.largestText += text.size() + (isBoolean ? kTextSize - 1 : kMaxNumberTextSize);
        }
        built.afterLastValue = std::string(kValueEnd) + std::string(kTail);
        built.largestText += kHead.size() + kAfterProductId.size() + built.afterLastValue.size();
        return built;
    }();
    return layout;
}

char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

std::size_t largestPatchText(std::string_view productId) { return patchLayout().largestText + productId.size(); }

// With a cache, when one is given.
char* writePatchText(char* at, const PropertySet& properties, std::string_view productId, NumberTextCache* numbers) {
    const auto& catalogue = propertyCatalogue();
    const PatchLayout& layout = patchLayout();
    at = put(at, kHead);
    at = put(at, productId);
    at = put(at, kAfterProductId);
    for (std::size_t p = 0; p < kPropertyCount; ++p) {
        at = put(at, layout.beforeValue[p]);
        if (catalogue[p].kind == PropertyKind::Boolean)
            at = put(at, properties.text(p));
        else if (numbers)
            at = numbers->write(at, properties.values[p]);
        else
            at = writeNumberText(at, static_cast<double>(properties.values[p]));
    }
    return put(at, layout.afterLastValue);
}

}  // namespace

void appendPatchText(std::string& out, const PropertySet& properties, std::string_view productId) {
    const std::size_t start = out.size();
    out.resize(start + largestPatchText(productId));
    char* end = writePatchText(out.data() + start, properties, productId, nullptr);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string_view PatchTextBuffer::build(const PropertySet& properties, std::string_view productId) {
    const std::size_t needed = largestPatchText(productId);
    if (size_ < needed) {
        memory_ = std::make_unique<char[]>(needed);
        size_ = needed;
    }
    if (!numbers_) numbers_ = std::make_unique<NumberTextCache>();
    const char* end = writePatchText(memory_.get(), properties, productId, numbers_.get());
    return {memory_.get(), static_cast<std::size_t>(end - memory_.get())};
}

std::string patchText(const PropertySet& properties, std::string_view productId) {
    std::string out;
    out.reserve(kTypicalPatchSize);
    appendPatchText(out, properties, productId);
    return out;
}

}  // namespace qvx

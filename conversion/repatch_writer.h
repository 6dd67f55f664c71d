#pragma once

// Writing the text: the patch file text of a converted property set.

#include <memory>
#include <string>
#include <string_view>

#include "conversion/number_text.h"
#include "conversion/property_catalogue.h"

namespace qvx {

inline constexpr std::size_t kPatchLineCount = 1936;
inline constexpr std::string_view kPatchExtension = ".repatch";

inline constexpr std::size_t kTypicalPatchSize = 72 * 1024;  // a little more than most patches take

// The patch file text of a converted program: 1936 lines, each ended by CR LF.
void appendPatchText(std::string& out, const PropertySet& properties, std::string_view productId);
std::string patchText(const PropertySet& properties, std::string_view productId);

// Builds patch texts one after another in the same memory, allocated once.
class PatchTextBuffer {
public:
    // The text, valid until the next call.
    std::string_view build(const PropertySet& properties, std::string_view productId);

private:
    std::unique_ptr<char[]> memory_;
    std::size_t size_ = 0;
    std::unique_ptr<NumberTextCache> numbers_;
};

}  // namespace qvx

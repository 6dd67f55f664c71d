#include "model/left_out.h"

#include "report/run_summary.h"

namespace qvx {
namespace {

constexpr std::size_t kNamesListed = 5;

}  // namespace

std::string leftOutText(const LeftOut& leftOut) {
    std::string text;
    const std::vector<std::string>& names = leftOut.named;
    for (std::size_t i = 0; i < names.size() && i < kNamesListed; ++i) {
        text += '\n';
        text += names[i];
    }
    if (names.size() > kNamesListed) text += "\nand " + std::to_string(names.size() - kNamesListed) + " more";
    if (leftOut.otherFiles > 0) {
        text += names.empty() ? "\n" : "\n\n";
        text += counted(leftOut.otherFiles, "other file", "other files") +
                (leftOut.otherFiles == 1 ? " was left out (a read-me text, a picture or the like)"
                                         : " were left out (read-me texts, pictures and the like)") +
                ": only banks and programs are converted.";
    }
    return text;
}

}  // namespace qvx

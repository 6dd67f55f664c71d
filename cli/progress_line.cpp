#include "cli/progress_line.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "support/utf8_text.h"

namespace qvx::cli {
namespace {

constexpr std::size_t kProgressWidth = 78;

}  // namespace

void ProgressLine::update(const InputOutcome& input, std::size_t done, std::size_t total) {
    patches_ += input.written + input.unchanged;
    const auto now = std::chrono::steady_clock::now();
    if (done != total && drawn_ && now - lastDrawn_ < std::chrono::milliseconds(100)) return;
    lastDrawn_ = now;
    drawn_ = true;
    const std::string count = std::to_string(total);
    const std::string doneCount = std::to_string(done);
    std::string line = "[";
    line.append(count.size() - std::min(count.size(), doneCount.size()), ' ');
    line += doneCount;
    line += '/';
    line += count;
    line += "] ";
    line += std::to_string(patches_);
    line += patches_ == 1 ? " patch  " : " patches  ";
    line += utf8FromPath(input.path.filename());
    // Padded, so that a shorter line covers the one before; no terminal codes.
    line = std::string(utf8Prefix(line, kProgressWidth));
    line.append(kProgressWidth - utf8CharacterCount(line), ' ');
    terminal_ << '\r' << line << std::flush;
}

void ProgressLine::clear() {
    if (!drawn_) return;
    terminal_ << '\r' << std::string(kProgressWidth, ' ') << '\r' << std::flush;
}

}  // namespace qvx::cli

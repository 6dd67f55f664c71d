#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>

#include "conversion/run_report.h"

namespace qvx::cli {

// "[ 12/200] 1536 patches  bank.fxb" on one terminal line, redrawn at most
// ten times a second (and for the last input), so that a long run shows a
// steady line rather than a flicker. The line is cut and padded by
// characters, so that a name in any script keeps the line's width.
class ProgressLine {
public:
    explicit ProgressLine(std::ostream& terminal) : terminal_(terminal) {}
    void update(const InputOutcome& input, std::size_t done, std::size_t total);
    void clear();

private:
    std::ostream& terminal_;
    std::size_t patches_ = 0;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDrawn_{};
};

}  // namespace qvx::cli

#pragma once

#include <string>
#include <utility>

namespace qvx {

// What a step that can fail returns: done, or why not. Default-made it is
// done; failed() carries the reason as the user is to read it (a step that
// fails always says why, so an empty reason is never a failure).
class [[nodiscard]] StepResult {
public:
    StepResult() = default;
    static StepResult failed(std::string reason) {
        StepResult result;
        result.reason_ = std::move(reason);
        if (result.reason_.empty()) result.reason_ = "failed";
        return result;
    }

    bool ok() const { return reason_.empty(); }
    // Why it failed; empty when done.
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

}  // namespace qvx

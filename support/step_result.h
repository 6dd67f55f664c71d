#pragma once

#include <string>
#include <utility>

namespace qvx {

// What a step that can fail returns: done, or why not. Made by default it is
// done; failed() carries the reason in the words the user reads. A failure
// is never without a reason (an empty one is given as "failed"), so that it
// cannot pass for done.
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

#pragma once

// The two things every file written through the system needs on each
// platform: the system's words for an error, and a write that goes on until
// all of it is out.

#include <string>
#include <string_view>

#include "support/errno_reason.h"
#include "support/step_result.h"

namespace qvx {

#ifdef _WIN32
// "what: the system's text for error", or just "what" when it has none.
std::string systemReason(const char* what, unsigned long error);

// Writes all of contents to the open file (a HANDLE); a failure says
// "cannot write file" and why.
StepResult writeAll(void* file, std::string_view contents);
#else
// Writes all of contents to fd, going on after a short write; a failure
// says "cannot write file" and why. With readerMayLeave, a pipe whose reader
// went away ends the write without a failure, as on standard output.
StepResult writeAll(int fd, std::string_view contents, bool readerMayLeave = false);
#endif

}  // namespace qvx

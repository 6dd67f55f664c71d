#pragma once

#include <cstring>
#include <string>

namespace qvx {

// "what: the system's text for error", or just "what" when the system gave
// no error number.
inline std::string errnoReason(const char* what, int error) {
    return error ? std::string(what) + ": " + std::strerror(error) : std::string(what);
}

}  // namespace qvx

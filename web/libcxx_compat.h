#pragma once

// What the core takes from C++20 and emscripten 3.1.6's libc++ (version 13)
// does not have yet; the wasm build includes this before every file.

#include <bit>
#include <type_traits>

namespace std {

// As later libc++ versions have it, from clang's builtin.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>) constexpr To
    bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

}  // namespace std

#pragma once
// std::bit_cast, also where the standard library lacks it (the libc++ of
// Emscripten 3.1, which builds the web page): the builtin of GCC and Clang.

namespace dualreflex {

template <typename To, typename From>
constexpr To bitCast(const From& from) {
  return __builtin_bit_cast(To, from);
}

}  // namespace dualreflex

// Force-included in the browser build (web/libraries.cmake): the C++ library of
// Debian's emscripten 3.1.6 has no std::bit_cast yet, while its compiler has
// the builtin that C++20's std::bit_cast is made of.
#pragma once
#ifdef __cplusplus
#include <version>
#if !defined(__cpp_lib_bit_cast)
#include <type_traits>
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif

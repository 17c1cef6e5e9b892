#pragma once
#include <exception>
#include <type_traits>
#include <utility>

namespace quenda::plan {

// Runs body, then restore, also when body throws. When body failed, a failure of restore is
// dropped so the caller sees the first error.
template <typename Body, typename Restore>
decltype(auto) withRestore(Body &&body, Restore &&restore) {
  try {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      restore();
    } else {
      decltype(auto) result = body();
      restore();
      return result;
    }
  } catch (...) {
    try {
      restore();
    } catch (...) {
    }
    throw;
  }
}

} // namespace quenda::plan

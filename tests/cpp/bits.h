// The bit patterns of doubles, for tests that compare results bit for bit
// or build special values (NaN payloads) from their bits.
#pragma once

#include <cstdint>
#include <cstring>

namespace ggbits {

inline std::uint64_t bitsOf(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

inline double fromBits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

}  // namespace ggbits

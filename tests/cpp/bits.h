// The bit patterns of doubles, for tests that compare results bit for bit
// or build special values (NaN payloads) from their bits.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace ggbits {

inline std::uint64_t bitsOf(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// The bit patterns of p[0 .. n-1].
inline std::vector<std::uint64_t> bitsOf(const double *p, std::size_t n) {
  std::vector<std::uint64_t> b(n);
  for (std::size_t k = 0; k < n; ++k) b[k] = bitsOf(p[k]);
  return b;
}

inline double fromBits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

}  // namespace ggbits

// Stepping through a range of point indices in blocks.  The index is 64-bit
// so that stepping past the last block of a range that ends near INT32_MAX
// cannot overflow; every block start and count fits the range's own type.
#pragma once

#include <cstdint>

namespace gg {

// body(start, count) for consecutive blocks covering [begin, end): each of
// `step` indices but the last, which holds the rest (step >= 1).
template <typename Body>
void forEachBlock(std::int64_t begin, std::int64_t end, std::int64_t step, Body body) {
  for (std::int64_t k = begin; k < end; k += step) body(k, end - k < step ? end - k : step);
}

}  // namespace gg

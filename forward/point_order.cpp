#include "forward/point_order.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "common/threads.h"

namespace gg {
namespace {

// Points per thread of the two passes.
constexpr std::int64_t kPointsPerPart = std::int64_t{1} << 15;
// At most this many buckets: finer ones gain no locality.
constexpr std::int32_t kMaxBuckets = 1 << 14;

// Bucket of x in [0, buckets): its position within one period, given the
// reciprocal of the period (its rounding moves a point at most to a
// neighbouring bucket, which no value depends on).
inline std::int32_t bucketOf(double x, double inverse, std::int32_t buckets) {
  double t = x * inverse;
  t -= std::floor(t);  // in [0, 1], 1 only by rounding
  const std::int32_t b = static_cast<std::int32_t>(t * buckets);
  return b < buckets ? (b < 0 ? 0 : b) : buckets - 1;
}

}  // namespace

bool orderByColumn(const double *xi1, std::int32_t K, std::int32_t N1, std::int32_t *order) {
  if (K <= 0) return true;
  const std::int32_t buckets = N1 < kMaxBuckets ? (N1 > 0 ? N1 : 1) : kMaxBuckets;
  const double inverse = 1.0 / static_cast<double>(N1 > 0 ? N1 : 1);
  const int parts = threads::forWork(K, kPointsPerPart);
  // next[p * buckets + b]: the next position of part p's points of bucket b.
  const std::size_t cells = static_cast<std::size_t>(parts) * static_cast<std::size_t>(buckets);
  std::int64_t *next = static_cast<std::int64_t *>(std::calloc(cells, sizeof(std::int64_t)));
  if (next == nullptr) return false;
  auto range = [K](int part, int count, std::int64_t &begin, std::int64_t &end) {
    begin = std::int64_t{K} * part / count;
    end = std::int64_t{K} * (part + 1) / count;
  };
  threads::run(parts, [&](int part, int count) {
    std::int64_t begin, end;
    range(part, count, begin, end);
    std::int64_t *h = next + static_cast<std::size_t>(part) * buckets;
    for (std::int64_t k = begin; k < end; ++k) ++h[bucketOf(xi1[k], inverse, buckets)];
  });
  // Bucket by bucket, part by part: the order is stable.
  std::int64_t at = 0;
  for (std::int32_t b = 0; b < buckets; ++b)
    for (int p = 0; p < parts; ++p) {
      std::int64_t &slot = next[static_cast<std::size_t>(p) * buckets + b];
      const std::int64_t c = slot;
      slot = at;
      at += c;
    }
  threads::run(parts, [&](int part, int count) {
    std::int64_t begin, end;
    range(part, count, begin, end);
    std::int64_t *h = next + static_cast<std::size_t>(part) * buckets;
    for (std::int64_t k = begin; k < end; ++k)
      order[h[bucketOf(xi1[k], inverse, buckets)]++] = static_cast<std::int32_t>(k);
  });
  std::free(next);
  return true;
}

}  // namespace gg

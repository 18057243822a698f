// The processing order of the forward transform's points on the road that
// does not ask the host to sort: a stable counting sort by grid column.
// Each value depends only on its own point, so the order changes no bit;
// it only brings points that read the same grid columns close together.
#pragma once

#include <cstdint>

namespace gg {

// order[d] (d = 0 .. K-1) = the point processed at position d: the points
// by ascending column bucket of xi1 taken modulo the period N1 (N1 buckets
// of one period each cut evenly), points of one bucket in their own order.
// xi1 holds K finite values; N1 >= 1.  Split across threads in a threaded
// build, with the same order for every thread count.  False (order
// undefined) when memory for the counts runs out.
bool orderByColumn(const double *xi1, std::int32_t K, std::int32_t N1, std::int32_t *order);

}  // namespace gg

// Argument reading shared by the dense entries.  Each check raises an error
// naming the argument before the entry creates anything.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "binding.h"

namespace gg::host {

// Exactly the arguments `names` lists: fewer names the first one missing,
// more are refused.
template <std::size_t N>
inline void requireArguments(int nrhs, const char *const (&names)[N]) {
  if (nrhs == static_cast<int>(N)) return;
  char format[128] = "";
  for (std::size_t a = 0; a < N; ++a) {
    std::strncat(format, a == 0 ? "" : ", ", sizeof format - std::strlen(format) - 1);
    std::strncat(format, names[a], sizeof format - std::strlen(format) - 1);
  }
  if (nrhs > static_cast<int>(N))
    fail(Err::tooManyInputs, "%d arguments were given, but %s takes %d: [%s]", nrhs,
         moduleName(), static_cast<int>(N), format);
  fail(Err::missingArgument, "argument %s is missing; input format: [%s]", names[nrhs], format);
}

// An array whose values are read: full double or single, fewer than 2^31
// elements; with `real`, refused when an imaginary part is nonzero.
// Returns its row count.
inline std::int32_t denseRows(const mxArray *a, const char *name, bool real = true) {
  requireFullReal(a, name);
  const std::int32_t count = count32(a, name);
  if (real) {
    char instead[64];
    std::snprintf(instead, sizeof instead, "real(%s) if its real part is meant", name);
    requireRealValues(a, count, name, instead);
  }
  return rows32(a, name);
}

// The same for a real array read as a matrix (A(:, 1:n)), which must have
// exactly two dimensions.
inline std::int32_t matrixRows(const mxArray *a, const char *name) {
  requireFullReal(a, name);
  requireMatrix(a, name, nullptr);
  return denseRows(a, name);
}

// The column count L: any real numeric scalar, truncated toward zero; a
// negative count means no columns.
inline std::int32_t columnCount(const mxArray *a) {
  const double v = scalarValue(a, "L");
  if (std::isnan(v)) fail(Err::badCount, "L must be a number, not NaN");
  const double t = std::trunc(v);
  if (t > static_cast<double>(kInt32Max) || t < -static_cast<double>(kInt32Max) - 1.0)
  {
    char text[48];
    fail(Err::badCount, "L = %s lies outside the 32-bit signed range",
         numberText(v, text, sizeof text));
  }
  return t < 0.0 ? 0 : static_cast<std::int32_t>(t);
}

// An array read over its first `cols` columns; one without rows is never
// read.  `what` says where the count comes from.
inline void requireColumns(const mxArray *a, const char *name, std::int32_t cols,
                           const char *what) {
  if (mxGetM(a) > 0 && static_cast<std::int64_t>(mxGetN(a)) < cols)
    fail(Err::tooSmall, "%s must have at least %d columns (%s); it has %lld", name, cols, what,
         static_cast<long long>(mxGetN(a)));
}

// An array read over its first `count` elements in storage order.
inline void requireElements(const mxArray *a, const char *name, std::int32_t count) {
  if (elementCount(a) < count)
    fail(Err::tooSmall, "%s must have at least L = %d elements; it has %lld", name, count,
         static_cast<long long>(elementCount(a)));
}

// An output of rows x L elements must be indexable with 32-bit counts.
inline void requireOutputSize(std::int32_t rows, std::int32_t L, const char *name) {
  if (static_cast<std::int64_t>(rows) * L > kInt32Max)
    fail(Err::tooLarge, "%s would be %d x %d; at most 2147483647 elements are supported", name,
         rows, L);
}

}  // namespace gg::host

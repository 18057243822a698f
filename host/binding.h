// The one header every entry includes: the host's array and call interface
// (a real host's MEX header, or our stand-in when GAUSSGRID_STANDIN is
// defined) plus the argument reading that all entries share.
//
// Every check here runs before an entry allocates anything.  What an entry
// holds while it calls the host (a host function, or an array creation or
// host allocation the host may refuse) is host arrays and blocks from
// mxMalloc / mxCalloc only (see scratch.h), which the host reclaims when it
// ends the call itself; an error the entry raises releases them first.  The
// compute kernels never call the host and release their own heap scratch
// before they return.  So no error, the entry's or the host's, leaves memory
// behind.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(GAUSSGRID_STANDIN)
#include "standin/standin.h"
#else
#include <mex.h>
#endif

namespace gg::host {

constexpr std::int64_t kInt32Max = 2147483647;

// Raises an error through the host with a printf-style message; the host
// ends the call, so this never returns.
[[noreturn]] inline void fail(const char *format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  mexErrMsgTxt(message);
  std::abort();  // not reached: the host does not return from its error call
}

inline bool isDenseDouble(const mxArray *a) { return mxIsDouble(a) && !mxIsSparse(a); }

// An array whose planes are read must be a full double array.
inline void requireDenseDouble(const mxArray *a, const char *name) {
  if (!isDenseDouble(a)) fail("%s must be a full (non-sparse) double array", name);
}

// An array read as a matrix must have exactly two dimensions; `shape`
// (or null) names them in the message.
inline void requireMatrix(const mxArray *a, const char *name, const char *shape) {
  const long long dims = static_cast<long long>(mxGetNumberOfDimensions(a));
  if (dims != 2)
    fail("%s must be a 2-D array%s%s%s; it has %lld dimensions", name, shape ? " (" : "",
         shape ? shape : "", shape ? ")" : "", dims);
}

inline std::int64_t elementCount(const mxArray *a) {
  return static_cast<std::int64_t>(mxGetM(a)) * static_cast<std::int64_t>(mxGetN(a));
}

// Element count of an array, which must fit a 32-bit signed integer.
inline std::int32_t count32(const mxArray *a, const char *name) {
  std::int64_t n = elementCount(a);
  if (n > kInt32Max) fail("%s has %lld elements; at most 2147483647 are supported", name,
                          static_cast<long long>(n));
  return static_cast<std::int32_t>(n);
}

// Row (or column) count, which must fit a 32-bit signed integer.
inline std::int32_t rows32(const mxArray *a, const char *name) {
  std::int64_t m = static_cast<std::int64_t>(mxGetM(a));
  if (m > kInt32Max) fail("%s has %lld rows; at most 2147483647 are supported", name,
                          static_cast<long long>(m));
  return static_cast<std::int32_t>(m);
}

inline std::int32_t cols32(const mxArray *a, const char *name) {
  std::int64_t n = static_cast<std::int64_t>(mxGetN(a));
  if (n > kInt32Max) fail("%s has %lld columns; at most 2147483647 are supported", name,
                          static_cast<long long>(n));
  return static_cast<std::int32_t>(n);
}

// A size or tolerance argument: any real numeric (or logical) array with at
// least one element, read by value through its first element.
inline double scalarValue(const mxArray *a, const char *name) {
  if ((!mxIsNumeric(a) && !mxIsLogical(a)) || mxIsEmpty(a))
    fail("%s must be a real numeric scalar", name);
  return mxGetScalar(a);
}

// An optional argument given as [] counts as absent.
inline bool isPresent(int nrhs, const mxArray *prhs[], int slot) {
  return nrhs > slot && !mxIsEmpty(prhs[slot]);
}

inline void requireFinite(const double *values, std::int32_t count, const char *name) {
  for (std::int32_t k = 0; k < count; ++k)
    if (!std::isfinite(values[k])) fail("%s must contain only finite values", name);
}

}  // namespace gg::host

// The one header every entry includes: the host's array and call interface
// (a real host's MEX header, or our stand-in when GAUSSGRID_STANDIN is
// defined) plus the argument reading that all entries share.
//
// Every check here runs before an entry allocates anything of its own; the
// transforms choose the precision of single arguments after they have made
// their exact double copies (scratch.h), which are host arrays, reclaimed
// with everything else when a warning turned into an error ends the call.
// What an entry holds while it calls the host (a host function, or an array
// creation or host allocation the host may refuse) is host arrays and
// blocks from mxMalloc / mxCalloc only (see scratch.h), which the host
// reclaims when it ends the call itself; an error the entry raises
// releases them first.  The
// compute kernels never call the host and release their own heap scratch
// before they return.  So no error, the entry's or the host's, leaves memory
// behind.
//
// Errors carry the identifier gaussgrid:<module>:<kind>, one kind per
// mistake (Err below); warnings gaussgrid:<module>:<kind> as well, each
// issued once per module load (warnOnce).
#pragma once

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/simd.h"
#include "common/threads.h"
#include "common/warm.h"

#if defined(GAUSSGRID_STANDIN)
#include "standin/standin.h"
#else
#include <mex.h>
#endif

#include "complex_values.h"

namespace gg::host {

constexpr std::int64_t kInt32Max = 2147483647;

// The release; CMake checks that it matches the project's version.
constexpr const char *kVersion = "0.1.0";

// The kinds of error an entry raises; the name is the last part of the
// identifier.
enum class Err {
  tooManyOutputs,   // more outputs requested than the function has
  missingArgument,  // fewer inputs than required
  tooManyInputs,    // more inputs than the function takes
  badType,          // wrong class, sparse, or not a numeric scalar
  notScalar,        // a size or tolerance with more than one element
  complexArgument,  // nonzero imaginary part where only real values are read
  sizeMismatch,     // positions and data of different lengths
  tooLarge,         // beyond the 32-bit counts the kernels index with
  notFinite,        // NaN or Inf where finite values are required
  badSize,          // N1 or N2 not a size
  badTol,           // tol out of range
  badDimensions,    // not the number of dimensions required
  tooSmall,         // fewer rows, columns or elements than are read
  badCount,         // L not a count
  outOfMemory,      // the host's allocator gave nothing
  hostFunction,     // a host function failed or returned something unusable
  internal,         // a fault of this module
};

inline const char *errName(Err e) {
  switch (e) {
    case Err::tooManyOutputs: return "tooManyOutputs";
    case Err::missingArgument: return "missingArgument";
    case Err::tooManyInputs: return "tooManyInputs";
    case Err::notScalar: return "notScalar";
    case Err::badType: return "badType";
    case Err::complexArgument: return "complexArgument";
    case Err::sizeMismatch: return "sizeMismatch";
    case Err::tooLarge: return "tooLarge";
    case Err::notFinite: return "notFinite";
    case Err::badSize: return "badSize";
    case Err::badTol: return "badTol";
    case Err::badDimensions: return "badDimensions";
    case Err::tooSmall: return "tooSmall";
    case Err::badCount: return "badCount";
    case Err::outOfMemory: return "outOfMemory";
    case Err::hostFunction: return "hostFunction";
    case Err::internal: return "internal";
  }
  return "error";
}

// The name of the running entry's module (set by enter()); the middle part
// of every identifier.
inline const char *&moduleName() {
  static const char *name = "gaussgrid";
  return name;
}

inline void formatId(char *out, std::size_t size, const char *kind) {
  std::snprintf(out, size, "gaussgrid:%s:%s", moduleName(), kind);
}

// Raises an error through the host with a printf-style message; the host
// ends the call, so this never returns.
[[noreturn]] inline void failV(Err kind, const char *format, va_list args) {
  char message[512], id[96];
  std::vsnprintf(message, sizeof message, format, args);
  formatId(id, sizeof id, errName(kind));
  mexErrMsgIdAndTxt(id, "%s", message);
  std::abort();  // not reached: the host does not return from its error call
}

[[noreturn]] inline void fail(Err kind, const char *format, ...) {
  va_list args;
  va_start(args, format);
  failV(kind, format, args);
}

// Warning kinds already issued by this module since it was loaded.
struct WarnedKinds {
  static constexpr int kMax = 8;
  const char *kinds[kMax] = {};
};

#if defined(GAUSSGRID_STANDIN)
// One program holds every entry: a record per module name, which
// standin::unloadModules() empties as clearing the modules would.
inline WarnedKinds &warnedKinds() {
  static const char *modules[WarnedKinds::kMax] = {};
  static WarnedKinds records[WarnedKinds::kMax];
  static long load = 0;
  if (load != standin::moduleLoads()) {
    load = standin::moduleLoads();
    for (WarnedKinds &r : records) r = WarnedKinds{};
  }
  int slot = 0;
  while (slot < WarnedKinds::kMax - 1 && modules[slot] != nullptr &&
         std::strcmp(modules[slot], moduleName()) != 0)
    ++slot;
  modules[slot] = moduleName();
  return records[slot];
}
#else
inline WarnedKinds &warnedKinds() {
  static WarnedKinds w;
  return w;
}
#endif

// What the module does when the host clears it: frees the scratch kept
// warm between calls (common/warm.h) and forgets the warnings issued, as
// unloading would.  A host may keep a cleared module loaded and only run
// this hook (Octave 7.3 does so with modules of interleaved complex
// values).  Registered by every call (registering again changes nothing).
inline void onClear() {
#if !defined(GAUSSGRID_STANDIN)
  warnedKinds() = WarnedKinds{};
#endif
  warm::releaseAll();
}

// Whether this module has not yet issued warning `kind` since it was
// loaded, marking it issued.
inline bool firstWarning(const char *kind) {
  for (const char *&k : warnedKinds().kinds) {
    if (k != nullptr && std::strcmp(k, kind) == 0) return false;
    if (k == nullptr) {
      k = kind;
      return true;
    }
  }
  return true;  // more kinds than places: warn every time rather than never
}

// Issues the host warning gaussgrid:<module>:<kind> the first time this
// module meets the case since it was loaded; later calls stay silent until
// the module is cleared (clear <module>).  `kind` must be a
// string literal.  The host may turn the warning into an error, so this is
// called while the entry holds nothing but host arrays and host blocks.
inline void warnOnce(const char *kind, const char *format, ...) {
  if (!firstWarning(kind)) return;
  char message[512], id[96];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  formatId(id, sizeof id, kind);
  mexWarnMsgIdAndTxt(id, "%s (shown once; clear %s to see it again)", message, moduleName());
}

inline const char *compilerText() {
#if defined(__clang__)
  return "clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#elif defined(_MSC_VER)
  return "MSVC";
#else
  return "unknown";
#endif
}

// The commit the module was built from: defined by the CMake build, or
// written into host/commit.h by the package; "unknown" outside a checkout.
#if !defined(GAUSSGRID_COMMIT) && defined(__has_include)
#if __has_include("host/commit.h")
#include "host/commit.h"
#endif
#endif
#if !defined(GAUSSGRID_COMMIT)
#define GAUSSGRID_COMMIT "unknown"
#endif

// What this module is, for bug reports: lines "key: value" (version,
// commit, module, its kernel family, the family's vector path and why it was
// chosen, the CPU and the paths it supports, threads, compiler, and for a
// transform the lines of its host road, `roadLines`, when given).
inline void describeModule(char *out, std::size_t size, simd::Family family,
                           const char *roadLines) {
#if defined(GAUSSGRID_OPENMP)
  char threads[48];
  std::snprintf(threads, sizeof threads, "built in, %d available", threads::available());
#elif defined(GAUSSGRID_THREADS)
  // Asked for, but the compiler had no OpenMP.
  const char *threads = "no OpenMP, 1 available";
#else
  const char *threads = "not built in";
#endif
  std::snprintf(out, size,
                "version: %s\ncommit: %s\nmodule: %s\nkernel family: %s\nvector path: %s\n"
                "vector path reason: %s\n"
                "cpu: %s\ncpu vector paths: %s\nvector paths: %s\nthreads: %s\ncompiler: %s%s%s",
                kVersion, GAUSSGRID_COMMIT, moduleName(),
                simd::kFamilyNames[static_cast<int>(family)], simd::name(simd::active(family)),
                simd::reason(family), simd::cpuModel(), simd::cpuPaths(), simd::acceptedNames(),
                threads, compilerText(), roadLines ? "\n" : "", roadLines ? roadLines : "");
}

// The query every entry answers instead of computing: called with the one
// argument '-info', it returns describeModule()'s text as a char row.
inline bool answerInfo(int nrhs, const mxArray *prhs[], mxArray *plhs[], simd::Family family,
                       const char *roadLines) {
  if (nrhs != 1 || !mxIsChar(prhs[0]) || mxGetNumberOfElements(prhs[0]) != 5) return false;
  char arg[8] = "";
  if (mxGetString(prhs[0], arg, sizeof arg) != 0 || std::strcmp(arg, "-info") != 0) return false;
  char text[1536];
  describeModule(text, sizeof text, family, roadLines);
  plhs[0] = mxCreateString(text);
  return true;
}

// What every entry does first: names its module for identifiers, refuses
// more outputs than it has (`outputs`, shown as in `usage`), and reports a
// GAUSSGRID_SIMD value that the kernels' dispatch ignored.  Returns true
// when the call was the '-info' query, which it has answered (`family`: the
// module's kernel family; `roadLines`: the -info lines of a transform's
// host road, host/road.h roadInfo(), null for the dense modules).
[[nodiscard]] inline bool enter(const char *module, simd::Family family, int nlhs, int outputs,
                                const char *usage,
                                int nrhs, const mxArray *prhs[], mxArray *plhs[],
                                const char *roadLines = nullptr) {
  moduleName() = module;
  mexAtExit(onClear);
  if (nlhs > outputs)
    fail(Err::tooManyOutputs, "%d outputs were requested, but there %s: %s", nlhs,
         outputs == 1 ? "is only one" : "are only two", usage);
  if (const char *unknown = simd::unknownRequest())
    warnOnce("unknownSimd",
             "GAUSSGRID_SIMD = '%s' names no vector unit and is ignored; accepted values: %s",
             unknown, simd::acceptedNames());
  return answerInfo(nrhs, prhs, plhs, family, roadLines);
}

// A numeric array the entries read: full double, or full single (whose
// values are converted exactly to double).
inline bool isFullReal(const mxArray *a) {
  return (mxIsDouble(a) || mxGetClassID(a) == mxSINGLE_CLASS) && !mxIsSparse(a);
}
inline bool isSingle(const mxArray *a) { return mxGetClassID(a) == mxSINGLE_CLASS; }
inline bool isDenseDouble(const mxArray *a) { return mxIsDouble(a) && !mxIsSparse(a); }

// Dimensions of an array as "3 x 1 x 2".
inline void describeDims(const mxArray *a, char *out, std::size_t size) {
  const std::size_t nd = static_cast<std::size_t>(mxGetNumberOfDimensions(a));
  const mwSize *dims = mxGetDimensions(a);
  std::size_t used = 0;
  out[0] = '\0';
  for (std::size_t d = 0; d < nd && used < size; ++d)
    used += static_cast<std::size_t>(std::snprintf(out + used, size - used, "%s%llu",
                                                   d == 0 ? "" : " x ",
                                                   static_cast<unsigned long long>(dims[d])));
}

// An array whose values are read must be a full double or single array.
inline void requireFullReal(const mxArray *a, const char *name) {
  if (isFullReal(a)) return;
  char dims[96];
  describeDims(a, dims, sizeof dims);
  fail(Err::badType, "%s must be a full (non-sparse) double or single array (got a %s %s%s array)",
       name, dims, mxIsSparse(a) ? "sparse " : "", mxGetClassName(a));
}

// An array read as a matrix must have exactly two dimensions; `shape`
// (or null) names them in the message.
inline void requireMatrix(const mxArray *a, const char *name, const char *shape) {
  const long long dims = static_cast<long long>(mxGetNumberOfDimensions(a));
  if (dims != 2)
    fail(Err::badDimensions, "%s must be a 2-D array%s%s%s; it has %lld dimensions", name,
         shape ? " (" : "", shape ? shape : "", shape ? ")" : "", dims);
}

// Element count of an array of any class, or -1 when it exceeds the 32-bit
// signed range (the product is never formed where it could overflow).
inline std::int64_t countOrMinus1(const mxArray *a) {
  const std::size_t m = mxGetM(a), n = mxGetN(a);
  if (n != 0 && m > static_cast<std::size_t>(kInt32Max) / n) return -1;
  return static_cast<std::int64_t>(m * n);
}

// Element count of an array already checked by requireFullReal, which
// must fit a 32-bit signed integer.
inline std::int32_t count32(const mxArray *a, const char *name) {
  const std::int64_t n = countOrMinus1(a);
  if (n < 0) {
    char dims[96];
    describeDims(a, dims, sizeof dims);
    fail(Err::tooLarge, "%s has %s elements; at most 2147483647 are supported", name, dims);
  }
  return static_cast<std::int32_t>(n);
}

// Element count of an array that count32 accepted.
inline std::int64_t elementCount(const mxArray *a) {
  return static_cast<std::int64_t>(mxGetM(a)) * static_cast<std::int64_t>(mxGetN(a));
}

// Row (or column) count, which must fit a 32-bit signed integer.
inline std::int32_t rows32(const mxArray *a, const char *name) {
  const std::size_t m = mxGetM(a);
  if (m > static_cast<std::size_t>(kInt32Max))
    fail(Err::tooLarge, "%s has %llu rows; at most 2147483647 are supported", name,
         static_cast<unsigned long long>(m));
  return static_cast<std::int32_t>(m);
}

inline std::int32_t cols32(const mxArray *a, const char *name) {
  const std::size_t n = mxGetN(a);
  if (n > static_cast<std::size_t>(kInt32Max))
    fail(Err::tooLarge, "%s has %llu columns; at most 2147483647 are supported", name,
         static_cast<unsigned long long>(n));
  return static_cast<std::int32_t>(n);
}

// Calls f(part, count, imaginary, step) for the real parts and, when
// present, the imaginary parts of a full double or single array (part a
// const double* or const float* whose element k is part[k * step];
// imaginary is true for the second call).
template <class F>
inline void forEachPlane(const mxArray *a, std::int64_t count, F f) {
  if (isSingle(a)) {
    const ConstFloatValues v = singleValues(a);
    f(v.re, count, false, v.step);
    if (v.im != nullptr) f(v.im, count, true, v.step);
  } else {
    const ConstValues v = doubleValues(a);
    f(v.re, count, false, v.step);
    if (v.im != nullptr) f(v.im, count, true, v.step);
  }
}

// Index of the first nonzero value of a part (element k at p[k * step]),
// or -1.
template <class T>
inline std::int64_t firstNonzero(const T *p, std::int64_t count, std::ptrdiff_t step) {
  for (std::int64_t k = 0; k < count; ++k)
    if (p[k * step] != 0) return k;
  return -1;
}

// An array read as real values: refused when an imaginary part is nonzero
// (an all-zero imaginary plane is accepted).  `instead` says what to pass.
inline void requireRealValues(const mxArray *a, std::int32_t count, const char *name,
                              const char *instead) {
  forEachPlane(a, count, [&](auto plane, std::int64_t n, bool imaginary, std::ptrdiff_t step) {
    if (!imaginary) return;
    const std::int64_t k = firstNonzero(plane, n, step);
    if (k >= 0)
      fail(Err::complexArgument,
           "%s must be real, but it is complex (the imaginary part of element %lld is %g); "
           "pass %s",
           name, static_cast<long long>(k + 1), static_cast<double>(plane[k * step]), instead);
  });
}

// The real values of an array must be finite.  Split across threads in a
// threaded build; the error is raised on the calling thread.
inline void requireFinite(const mxArray *a, std::int32_t count, const char *name) {
  std::atomic<bool> finite{true};
  forEachPlane(a, count, [&](auto plane, std::int64_t n, bool imaginary, std::ptrdiff_t step) {
    if (imaginary) return;
    threads::forRange(n, std::int64_t{1} << 16, [&](std::int64_t begin, std::int64_t end) {
      bool ok = true;
      for (std::int64_t k = begin; k < end; ++k) ok &= std::isfinite(plane[k * step]);
      if (!ok) finite.store(false, std::memory_order_relaxed);
    });
  });
  if (!finite.load()) fail(Err::notFinite, "%s must contain only finite values", name);
}

#if !GAUSSGRID_INTERLEAVED
// Double copies of the planes of single arguments, from the host's
// allocator: a host that ends the call reclaims them; otherwise they are
// freed with this object.  (The dense entries, which read planes, are
// built with separate planes only.)
class Converted {
 public:
  Converted() = default;
  Converted(const Converted &) = delete;
  Converted &operator=(const Converted &) = delete;
  ~Converted() {
    for (void *p : blocks_)
      if (p != nullptr) mxFree(p);
  }

  // The real plane (imaginary = false) or the imaginary plane (null when
  // absent) of a full double or single array of `count` elements, as
  // doubles: the array's own plane when it is double, else an exact copy.
  const double *plane(const mxArray *a, std::int64_t count, bool imaginary) {
    if (!isSingle(a)) return imaginary ? mxGetPi(a) : mxGetPr(a);
    const float *src = static_cast<const float *>(imaginary ? mxGetImagData(a) : mxGetData(a));
    if (src == nullptr) return nullptr;
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 1;
    double *out = static_cast<double *>(mxMalloc(n * sizeof(double)));
    if (out == nullptr) fail(Err::outOfMemory, "out of memory converting single values to double");
    hold(out);
    for (std::int64_t k = 0; k < count; ++k) out[k] = static_cast<double>(src[k]);
    return out;
  }
  const double *re(const mxArray *a, std::int64_t count) { return plane(a, count, false); }
  const double *im(const mxArray *a, std::int64_t count) { return plane(a, count, true); }

 private:
  static constexpr int kBlocks = 12;
  void hold(void *p) {
    for (void *&slot : blocks_)
      if (slot == nullptr) {
        slot = p;
        return;
      }
    std::abort();  // more conversions than any entry makes
  }
  void *blocks_[kBlocks] = {};
};
#endif

// Formats a numeric value: integers as integers, others with %g.
inline const char *numberText(double v, char *out, std::size_t size) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e18)
    std::snprintf(out, size, "%.0f", v);
  else
    std::snprintf(out, size, "%g", v);
  return out;
}

// A size or tolerance argument of the dense entries: any real numeric (or
// logical) array with at least one element, read by value through its first
// element.
inline double scalarValue(const mxArray *a, const char *name) {
  if ((!mxIsNumeric(a) && !mxIsLogical(a)) || mxIsEmpty(a))
    fail(Err::badType, "%s must be a real numeric scalar", name);
  return mxGetScalar(a);
}

// A size or tolerance argument of the transforms: one numeric element of
// any numeric class (not logical, not sparse), real or with a zero
// imaginary part.  Returns its value; `hint` (or null) is added to the
// message of a value with more than one element.
inline double numericScalar(const mxArray *a, const char *name, const char *hint = nullptr) {
  char dims[96];
  describeDims(a, dims, sizeof dims);
  if (!mxIsNumeric(a) || mxIsSparse(a) || mxIsEmpty(a))
    fail(Err::badType, "%s must be a real numeric scalar (got a %s %s%s array)", name, dims,
         mxIsSparse(a) ? "sparse " : "", mxGetClassName(a));
  if (mxGetNumberOfElements(a) != 1)
    fail(Err::notScalar, "%s must be a scalar (got a %s array)%s", name, dims,
         hint ? hint : "");
  if (mxIsComplex(a)) {
    if (!mxIsDouble(a) && !isSingle(a))
      fail(Err::complexArgument, "%s must be real, but it is a complex %s", name,
           mxGetClassName(a));
    const double imag = mxIsDouble(a)
                            ? (doubleValues(a).im != nullptr ? *doubleValues(a).im : 0.0)
                            : (singleValues(a).im != nullptr
                                   ? static_cast<double>(*singleValues(a).im) : 0.0);
    if (imag != 0.0)
      fail(Err::complexArgument, "%s must be real, but it is complex (imaginary part %g); "
           "pass real(%s) if its real part is meant", name, imag, name);
  }
  return mxGetScalar(a);
}

// Refuses arguments beyond the last one an entry takes (`usage` shows
// them; `hint`, or null, is added).
inline void requireAtMost(int nrhs, int most, const char *usage, const char *hint = nullptr) {
  if (nrhs > most)
    fail(Err::tooManyInputs, "%d arguments were given, but %s takes at most %d: %s%s", nrhs,
         moduleName(), most, usage, hint ? hint : "");
}

// An optional argument given as [] counts as absent.
inline bool isPresent(int nrhs, const mxArray *prhs[], int slot) {
  return nrhs > slot && !mxIsEmpty(prhs[slot]);
}

}  // namespace gg::host

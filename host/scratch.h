// What a transform call holds while it calls the host, and those host calls
// with their results checked.
//
// A host may end a call at any of its own calls: a host function that
// raises an error (a user function shadowing it, an interrupt, memory
// running out inside it), or an array creation or host allocation it cannot
// make.  It then unwinds or jumps out of the entry, and only what it owns
// itself is freed: host arrays and blocks from mxMalloc / mxCalloc.  So all
// that a call holds across host calls lives here, as host arrays and host
// blocks; the compute kernels, which never call the host, may use the C
// heap and release it before they return.
//
// The entry releases each object as soon as the next step has consumed it;
// fail() releases whatever is left before it raises an error.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "binding.h"
#include "common/warm.h"

namespace gg::host {

// "a 2 x 2 single array", "a 24 x 16 x 2 double array", "a 24 x 32 sparse
// double array"; "nothing" for a null result.
inline void describeArray(const mxArray *a, char *out, std::size_t size) {
  if (a == nullptr) {
    std::snprintf(out, size, "nothing");
    return;
  }
  const std::size_t nd = static_cast<std::size_t>(mxGetNumberOfDimensions(a));
  const mwSize *dims = mxGetDimensions(a);
  std::size_t used = static_cast<std::size_t>(std::snprintf(out, size, "a "));
  for (std::size_t d = 0; d < nd && used < size; ++d)
    used += static_cast<std::size_t>(std::snprintf(out + used, size - used, "%s%llu",
                                                   d == 0 ? "" : " x ",
                                                   static_cast<unsigned long long>(dims[d])));
  if (used < size)
    std::snprintf(out + used, size - used, " %s%s array", mxIsSparse(a) ? "sparse " : "",
                  mxGetClassName(a));
}

// The kernels keep their large scratch warm between calls (common/warm.h);
// the module frees it when the host clears or unloads it.  Called by each
// call of an entry whose kernels keep scratch (registering again changes
// nothing).
inline void freeWarmScratchAtExit() { mexAtExit(onClear); }

class Scratch {
 public:
  // `count` doubles (at least one) from the host's allocator; null when it
  // has none to give (a host may instead end the call).
  double *doubles(std::int32_t count) {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 1;
    double *p = static_cast<double *>(mxMalloc(n * sizeof(double)));
    if (p != nullptr) holdBlock(p);
    return p;
  }

  // `size` bytes (at least one), aligned like a double, from the host's
  // allocator; null when it has none to give.
  void *bytes(std::size_t size) {
    void *p = mxMalloc(size > 0 ? size : 1);
    if (p != nullptr) holdBlock(p);
    return p;
  }

  // `count` 32-bit integers (at least one), as doubles() gives doubles.
  std::int32_t *ints(std::int32_t count) {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 1;
    std::int32_t *p = static_cast<std::int32_t *>(mxMalloc(n * sizeof(std::int32_t)));
    if (p != nullptr) holdBlock(p);
    return p;
  }

  // A full double or single array as a double one: the array itself, or a
  // copy held until released, with the same elements in the same order
  // (m x n, n the product of the trailing dimensions, both kept at full
  // width), converted exactly.  The copy is made before the single planes
  // are read.
  const mxArray *asDouble(const mxArray *a) { return asDouble(a, true); }

  // The same as a real array, for values read as real (positions whose
  // imaginary parts were found zero): an array whose real parts are not one
  // plane of doubles (single, or complex in interleaved values) is copied.
  const mxArray *asRealDouble(const mxArray *a) { return asDouble(a, false); }

  // A zero-filled rows x cols double array, held until released.
  mxArray *array(mwSize rows, mwSize cols, mxComplexity complexity) {
    return create(rows, cols, complexity, false);
  }

  // The same with its elements not set, for arrays whose every element
  // the caller writes.
  mxArray *uninitArray(mwSize rows, mwSize cols, mxComplexity complexity) {
    return create(rows, cols, complexity, true);
  }

  // An output array (not held) whose every element the caller writes.
  static mxArray *newUninitArray(mwSize rows, mwSize cols, mxComplexity complexity) {
    return createDouble(rows, cols, complexity == mxCOMPLEX, true);
  }

  // The host function `name` ("fftshift", "fft2", "ifft2") applied to
  // `input`, which is then released.  The result, held until released, is
  // a dense double rows x cols array, real or complex (a real one has
  // all-zero imaginary parts); anything else ends the call with an error
  // naming the function and what it returned.
  mxArray *apply(const char *name, mxArray *input, std::int32_t rows, std::int32_t cols) {
    mxArray *out = nullptr;
    const int status = mexCallMATLAB(1, &out, 1, &input, name);
    holdArray(out);
    release(input);
    requireResult(name, status, out, rows, cols, false);
    return out;
  }

  // The host's "sort" of `keys`, which are then released with the sorted
  // keys: returns the order vector (held until released), a dense double
  // array of `count` elements in any shape, or ends the call with an error.
  // Its values are the caller's to check.
  mxArray *sortOrder(mxArray *keys, std::int32_t count) {
    mxArray *out[2] = {nullptr, nullptr};
    const int status = mexCallMATLAB(2, out, 1, &keys, "sort");
    holdArray(out[0]);
    holdArray(out[1]);
    release(keys);
    release(out[0]);
    requireResult("sort", status, out[1], count, 1, true);
    return out[1];
  }

  // Holds an array the caller created; returns it.
  mxArray *hold(mxArray *a) {
    holdArray(a);
    return a;
  }

  // Stops holding `a` without destroying it: the caller hands it to the
  // host (an output).
  mxArray *handOver(mxArray *a) {
    for (mxArray *&slot : arrays_)
      if (a != nullptr && slot == a) slot = nullptr;
    return a;
  }

  void release(mxArray *a) {
    for (mxArray *&slot : arrays_)
      if (a != nullptr && slot == a) {
        mxDestroyArray(a);
        slot = nullptr;
      }
  }

  void release(double *p) { releaseBlock(p); }
  void release(std::int32_t *p) { releaseBlock(p); }

  void releaseBlock(void *p) {
    for (void *&slot : blocks_)
      if (p != nullptr && slot == p) {
        mxFree(p);
        slot = nullptr;
      }
  }

  void releaseAll() {
    for (mxArray *&a : arrays_)
      if (a != nullptr) {
        mxDestroyArray(a);
        a = nullptr;
      }
    for (void *&p : blocks_)
      if (p != nullptr) {
        mxFree(p);
        p = nullptr;
      }
  }

  // Releases everything, then raises the error; never returns.
  [[noreturn]] void fail(Err kind, const char *format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    releaseAll();
    host::fail(kind, "%s", message);
  }

 private:
  mxArray *create(mwSize rows, mwSize cols, mxComplexity complexity, bool uninit) {
    mxArray *a = createDouble(rows, cols, complexity == mxCOMPLEX, uninit);
    if (a == nullptr)
      fail(Err::outOfMemory, "out of memory for a %llu x %llu array",
           static_cast<unsigned long long>(rows), static_cast<unsigned long long>(cols));
    holdArray(a);
    return a;
  }

  const mxArray *asDouble(const mxArray *a, bool keepImaginary) {
    const bool complex = mxIsComplex(a);
    if (!isSingle(a) && (keepImaginary || !kInterleaved || !complex)) return a;
    const std::size_t m = mxGetM(a), n = mxGetN(a);
    const bool outComplex = complex && keepImaginary;
    mxArray *copy = hold(createDouble(m, n, outComplex, false));
    if (copy == nullptr)
      fail(Err::outOfMemory, "out of memory for a double copy of %llu x %llu %s values",
           static_cast<unsigned long long>(m), static_cast<unsigned long long>(n),
           isSingle(a) ? "single" : "complex");
    const Values out = doubleValues(copy);
    const std::size_t count = m * n;  // the host holds that many elements
    forEachPlane(a, static_cast<std::int64_t>(count),
                 [&](auto in, std::int64_t c, bool imaginary, std::ptrdiff_t step) {
      double *to = imaginary ? out.im : out.re;
      if (to == nullptr) return;
      for (std::int64_t k = 0; k < c; ++k)
        to[k * out.step] = static_cast<double>(in[k * step]);
    });
    return copy;
  }

  // The transform entries hold at most seven arrays (three, the output of a
  // batch while its columns are filled, and double copies of up to three
  // single arguments) and seven blocks at a time (the order, and the
  // positions and per-point factors of a batch for both precisions).
  static constexpr int kArrays = 9, kBlocks = 8;

  void holdArray(mxArray *a) {
    if (a == nullptr) return;
    for (mxArray *&slot : arrays_)
      if (slot == nullptr) {
        slot = a;
        return;
      }
    mxDestroyArray(a);
    fail(Err::internal, "internal error: more than %d scratch arrays", kArrays);
  }

  void holdBlock(void *p) {
    for (void *&slot : blocks_)
      if (slot == nullptr) {
        slot = p;
        return;
      }
    mxFree(p);
    fail(Err::internal, "internal error: more than %d scratch buffers", kBlocks);
  }

  // A result read as a rows x cols grid must be exactly that, with two
  // dimensions; an order vector (byCount) must have rows elements.
  void requireResult(const char *name, int status, const mxArray *a, std::int32_t rows,
                     std::int32_t cols, bool byCount) {
    if (status != 0) fail(Err::hostFunction, "the host's %s failed (status %d)", name, status);
    const bool fits = a != nullptr && isDenseDouble(a) &&
        (byCount ? elementCount(a) == rows
                 : mxGetNumberOfDimensions(a) == 2 && mxGetM(a) == static_cast<std::size_t>(rows) &&
                       mxGetN(a) == static_cast<std::size_t>(cols));
    if (fits) return;
    char got[160], where[200];
    describeArray(a, got, sizeof got);
    // Nothing is held while the host is asked where the function came from.
    releaseAll();
    whereFrom(name, where, sizeof where);
    if (byCount)
      host::fail(Err::hostFunction,
                 "the host's %s returned %s as the order vector; expected %d double elements "
                 "(%s)", name, got, rows, where);
    host::fail(Err::hostFunction, "the host's %s returned %s; expected %d x %d double (%s)", name,
               got, rows, cols, where);
  }

  // Where the host finds `name`, as its "which" says: "fft2 is
  // /home/u/fft2.m", so that a user finds a file shadowing it.  "which" is
  // called with the host's trap, so that its own error (a shadowed "which"
  // among them) comes back here instead of replacing the message; what it
  // gives back is only read when it is a char array.  Anything else gives a
  // message without the place.
  static void whereFrom(const char *name, char *out, std::size_t size) {
    std::snprintf(out, size, "the host did not say where %s comes from", name);
    mxArray *arg = mxCreateString(name);
    if (arg == nullptr) return;
    mxArray *path = nullptr;
    mxArray *error = mexCallMATLABWithTrap(1, &path, 1, &arg, "which");
    mxDestroyArray(arg);
    if (error != nullptr) {
      mxDestroyArray(error);
      return;  // the output slot is not the host's to have set
    }
    char text[160] = "";
    const bool read = path != nullptr && mxIsChar(path) &&
                      mxGetNumberOfElements(path) < sizeof text &&
                      mxGetString(path, text, sizeof text) == 0;
    if (path != nullptr) mxDestroyArray(path);
    if (!read) return;
    if (text[0] == '\0')
      std::snprintf(out, size, "which('%s') finds nothing", name);
    else
      std::snprintf(out, size, "%s is %s, as which('%s') finds it", name, text, name);
  }

  mxArray *arrays_[kArrays] = {};
  void *blocks_[kBlocks] = {};
};

}  // namespace gg::host

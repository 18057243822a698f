// How the entries reach the values of complex host arrays, in the one
// layout a module is built for:
//   separate planes (the default): the real parts in one plane, the
//     imaginary parts in another (mxGetPr / mxGetPi);
//   interleaved (MX_HAS_INTERLEAVED_COMPLEX set to 1 when the module is
//     built): real and imaginary part of each element side by side
//     (mxGetComplexDoubles).  A host that keeps its own complex arrays
//     interleaved then hands them over, and takes results back, without
//     splitting them into planes or merging planes into them.
// The host chooses the layout per module, so every complex array a module
// reads or creates is reached through this header, in both layouts alike:
// a view of the values with a step between elements (1 for a plane, 2 for
// interleaved values), whose imaginary part is null for a real array (a
// host may turn complex values with all-zero imaginary parts into a real
// array: a null imaginary part reads as zeros).  Included by binding.h,
// after the host's declarations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(MX_HAS_INTERLEAVED_COMPLEX) && MX_HAS_INTERLEAVED_COMPLEX
#define GAUSSGRID_INTERLEAVED 1
#else
#define GAUSSGRID_INTERLEAVED 0
#endif

#if GAUSSGRID_INTERLEAVED && !defined(GAUSSGRID_STANDIN)
// The marker by which Octave learns that the module takes and gives complex
// values interleaved (without it, Octave hands the module separate planes
// and stops at the first interleaved access).  Defined once per module: only
// its entry includes the host headers.
extern "C" const int __mx_has_interleaved_complex__ = 1;
#endif

namespace gg::host {

constexpr bool kInterleaved = GAUSSGRID_INTERLEAVED != 0;

// The values of a full numeric array as element k reads them: re[k * step]
// and, when im is not null, im[k * step].
template <class T>
struct ValuesOf {
  T *re = nullptr;
  T *im = nullptr;
  std::ptrdiff_t step = 1;

  ValuesOf at(std::ptrdiff_t offset) const {
    return {re + offset * step, im != nullptr ? im + offset * step : nullptr, step};
  }
  // Writable values read as constant ones.
  template <class U, class = std::enable_if_t<std::is_same_v<U, const T> && !std::is_const_v<T>>>
  operator ValuesOf<U>() const {
    return {re, im, step};
  }
};
using ConstValues = ValuesOf<const double>;
using Values = ValuesOf<double>;
using ConstFloatValues = ValuesOf<const float>;

// The values of a full double array.
inline Values doubleValues(const mxArray *a) {
#if GAUSSGRID_INTERLEAVED
  if (mxIsComplex(a)) {
    double *z = reinterpret_cast<double *>(mxGetComplexDoubles(a));
    return {z, z + 1, 2};
  }
  return {mxGetDoubles(a), nullptr, 1};
#else
  return {mxGetPr(a), mxGetPi(a), 1};
#endif
}

// The values of a full single array.
inline ConstFloatValues singleValues(const mxArray *a) {
#if GAUSSGRID_INTERLEAVED
  if (mxIsComplex(a)) {
    // The interleaved values through mxGetData: Octave 7.3's
    // mxGetComplexSingles refuses complex single arrays.
    const float *z = static_cast<const float *>(mxGetData(a));
    return {z, z + 1, 2};
  }
  return {mxGetSingles(a), nullptr, 1};
#else
  return {static_cast<const float *>(mxGetData(a)), static_cast<const float *>(mxGetImagData(a)),
          1};
#endif
}

// A dense double array of `ndims` dimensions `dims`, complex or real, its
// elements zeroed or (uninit) not set; null when the host has no memory to
// give.  Interleaved complex arrays are given a block of the full size
// here: a host may allocate only half of it for a complex array it
// creates (Octave 7.3 does), so the creator's block is replaced.
inline mxArray *createDouble(mwSize ndims, const mwSize *dims, bool complex, bool uninit) {
  const mxComplexity c = complex ? mxCOMPLEX : mxREAL;
#if GAUSSGRID_INTERLEAVED
  if (complex) {
    mxArray *a = mxCreateUninitNumericArray(ndims, dims, mxDOUBLE_CLASS, c);
    if (a == nullptr) return nullptr;
    std::size_t n = 1;
    for (mwSize d = 0; d < ndims; ++d) n *= static_cast<std::size_t>(dims[d]);
    const std::size_t bytes = (n > 0 ? n : 1) * sizeof(mxComplexDouble);
    void *block = uninit ? mxMalloc(bytes) : mxCalloc(bytes, 1);
    if (block == nullptr) {
      mxDestroyArray(a);
      return nullptr;
    }
    void *creators = mxGetComplexDoubles(a);
    // The status is not read: Octave 7.3 reports a failure when it has set
    // the block; whether the array holds it decides.
    (void)mxSetComplexDoubles(a, static_cast<mxComplexDouble *>(block));
    if (mxGetComplexDoubles(a) != block) {
      mxFree(block);
      mxDestroyArray(a);
      return nullptr;
    }
    if (creators != nullptr) mxFree(creators);
    return a;
  }
#endif
  // Matrices whose every element the caller writes are left unset.
  if (uninit && ndims == 2)
    return mxCreateUninitNumericMatrix(dims[0], dims[1], mxDOUBLE_CLASS, c);
  return mxCreateNumericArray(ndims, dims, mxDOUBLE_CLASS, c);
}

inline mxArray *createDouble(mwSize rows, mwSize cols, bool complex, bool uninit) {
  const mwSize dims[2] = {rows, cols};
  return createDouble(2, dims, complex, uninit);
}

// Asks the host for the values of `a` in this module's layout, so that a
// host that makes them only when first asked does that work now.
inline void requestValues(const mxArray *a) {
  volatile double *re = doubleValues(a).re;
  (void)re;
}

}  // namespace gg::host

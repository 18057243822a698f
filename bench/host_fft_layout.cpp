// The host's inverse FFT of an M x N complex grid, from a module built with
// the separate-plane API (the modules' own) or with the interleaved one
// (MX_HAS_INTERLEAVED_COMPLEX, mkoctfile -R2018a): bench/host_fft_layout.m
// builds it both ways and prints the figures.
//
//   [seconds, S] = host_fft_layout(M, N)
//
// seconds: filling the grid, the host call, and asking for the result's
// values (separate planes: mxGetPr / mxGetPi; interleaved:
// mxGetComplexDoubles); S: the host's result.
#include <chrono>
#include <cstddef>

#include "mex.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Grid values from a fixed integer sequence (the same in both builds).
double value(std::size_t i, unsigned salt) {
  const unsigned s = static_cast<unsigned>(i) * 2654435761u + salt;
  return static_cast<double>(s >> 8) / 8388608.0 - 1.0;
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nrhs != 2) mexErrMsgTxt("host_fft_layout(M, N)");
  const mwSize M = static_cast<mwSize>(mxGetScalar(prhs[0]));
  const mwSize N = static_cast<mwSize>(mxGetScalar(prhs[1]));
  const std::size_t count = static_cast<std::size_t>(M) * N;
  const double t0 = now();
#if MX_HAS_INTERLEAVED_COMPLEX
  // Octave 7.3's complex creators allocate half the storage: the grid's
  // values go into a block of the full size, set with
  // mxSetComplexDoubles (which returns 0 there even when it has set them).
  mxArray *G = mxCreateUninitNumericMatrix(M, N, mxDOUBLE_CLASS, mxCOMPLEX);
  void *half = mxGetComplexDoubles(G);
  mxComplexDouble *z = static_cast<mxComplexDouble *>(mxMalloc(count * sizeof(mxComplexDouble)));
  for (std::size_t i = 0; i < count; ++i) z[i] = {value(i, 1), value(i, 2)};
  mxSetComplexDoubles(G, z);
  if (mxGetComplexDoubles(G) != z) mexErrMsgTxt("mxSetComplexDoubles did not set the values");
  mxFree(half);
#else
  mxArray *G = mxCreateUninitNumericMatrix(M, N, mxDOUBLE_CLASS, mxCOMPLEX);
  double *re = mxGetPr(G), *im = mxGetPi(G);
  for (std::size_t i = 0; i < count; ++i) {
    re[i] = value(i, 1);
    im[i] = value(i, 2);
  }
#endif
  const double t1 = now();
  mxArray *S = nullptr;
  if (mexCallMATLAB(1, &S, 1, &G, "ifft2") != 0 || S == nullptr) mexErrMsgTxt("ifft2 failed");
  const double t2 = now();
  mxDestroyArray(G);
  const double t3 = now();
#if MX_HAS_INTERLEAVED_COMPLEX
  volatile const void *values = mxGetComplexDoubles(S);
#else
  volatile const void *values = mxGetPr(S);
  values = mxGetPi(S);
#endif
  (void)values;
  const double t4 = now();
  plhs[0] = mxCreateDoubleMatrix(1, 3, mxREAL);
  double *seconds = mxGetPr(plhs[0]);
  seconds[0] = t1 - t0;
  seconds[1] = t2 - t1;
  seconds[2] = t4 - t3;
  if (nlhs > 1)
    plhs[1] = S;
  else
    mxDestroyArray(S);
}

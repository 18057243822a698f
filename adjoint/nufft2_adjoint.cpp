// F = nufft2_adjoint(xi1, xi2, data, N1, N2 [, tol])
// N2 x N1 complex F(r, c) ~ 1/(N1*N2) * sum_k data_k exp(+2 pi i (j xi2_k/N2
// + i xi1_k/N1)), j = r - floor(N2/2), i = c - floor(N1/2).
#include <cstdlib>

#include "adjoint/spread.h"
#include "common/gridding.h"
#include "host/binding.h"
#include "host/transform_args.h"

using namespace gg;
using namespace gg::host;

namespace {

// A size argument: finite, at least 1, truncated toward zero.
std::int32_t readSize(const mxArray *a, const char *name) {
  const double v = scalarValue(a, name);
  if (!(std::isfinite(v) && v >= 1.0))
    fail("%s must be a finite number of at least 1 (got %g)", name, v);
  if (v > 1073741823.0) fail("%s = %g is too large for a 32-bit grid", name, v);
  return static_cast<std::int32_t>(v);
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  if (nrhs < 5) fail("Input format: [xi1, xi2, data, N1, N2]");
  const std::int32_t K = readPositions(prhs[0], prhs[1]);
  if (count32(prhs[2], "data") != K) fail("Inconsistent size of positions and data");
  requireDenseDouble(prhs[2], "data");
  const std::int32_t N1 = readSize(prhs[3], "N1");
  const std::int32_t N2 = readSize(prhs[4], "N2");
  requireGridSize(N1, N2);
  const KernelParams kp = readTolerance(nrhs, prhs, 5);
  requireFinitePositions(prhs[0], prhs[1], K);
  const bool single = useSinglePrecision(kp, N1, N2, prhs[2]);

  const double *xi1 = mxGetPr(prhs[0]);
  const double *xi2 = mxGetPr(prhs[1]);
  const double *dRe = mxGetPr(prhs[2]);
  const double *dIm = mxGetPi(prhs[2]);
  const std::size_t bufferBytes = (K > 0 ? static_cast<std::size_t>(K) : 1) * sizeof(double);
  double *x1 = static_cast<double *>(std::malloc(bufferBytes));
  double *x2 = static_cast<double *>(std::malloc(bufferBytes));
  if (x1 == nullptr || x2 == nullptr) {
    std::free(x1);
    std::free(x2);
    fail("out of memory for %d positions", K);
  }
  for (std::int32_t k = 0; k < K; ++k) {
    x1[k] = reduceAdjoint(xi1[k], N1);
    x2[k] = reduceAdjoint(xi2[k], N2);
  }

  const std::int32_t M = 2 * N2, N = 2 * N1;
  mxArray *G = mxCreateDoubleMatrix(M, N, mxCOMPLEX);
  const bool ok = single
      ? Uproj_single_prec(M, N, kp.w, K, x2, x1, kp.tau, dRe, dIm, mxGetPr(G), mxGetPi(G))
      : Uproj(M, N, kp.w, K, x2, x1, kp.tau, dRe, dIm, mxGetPr(G), mxGetPi(G));
  std::free(x1);
  std::free(x2);
  if (!ok) {
    mxDestroyArray(G);
    fail("out of memory for the %d x %d oversampled grid", M, N);
  }

  mxArray *shifted = nullptr, *transformed = nullptr, *S = nullptr;
  mexCallMATLAB(1, &shifted, 1, &G, "fftshift");
  mexCallMATLAB(1, &transformed, 1, &shifted, "ifft2");
  mexCallMATLAB(1, &S, 1, &transformed, "fftshift");

  mxArray *out = mxCreateDoubleMatrix(N2, N1, mxCOMPLEX);
  const double *sRe = mxGetPr(S);
  const double *sIm = mxGetPi(S);  // null when the host returned a real array
  double *oRe = mxGetPr(out);
  double *oIm = mxGetPi(out);
  forEachBlockElement(N1, N2, kp.tau, [&](std::ptrdiff_t b, std::ptrdiff_t g, double D) {
    const double v = 4.0 * D;
    oRe[b] = sRe[g] * v;
    oIm[b] = sIm != nullptr ? v * sIm[g] : 0.0;
  });
  plhs[0] = out;
  mxDestroyArray(G);
  mxDestroyArray(shifted);
  mxDestroyArray(transformed);
  mxDestroyArray(S);
}

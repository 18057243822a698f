// [X, Y] = paired_products(A, B, P, L, w, c)
// X (mA x L, real):    X(:, l) = w_l * A(:, 1:mP) * P(:, l);
// Y (mB x L, complex): Y(:, l) = g_l * w_l * B(:, 1:mP) * P(:, l), g_l the
// real part of c_l for even l, i times its imaginary part for odd l, the
// whole c_l for the last column (l counted from 0).  A, B, P and w are
// real, c may be complex (absent imaginary plane: zero); each double or
// single.  With one output slot only X is made.
#include "dense/dense_kernels.h"
#include "host/binding.h"
#include "host/dense_args.h"
#include "host/scratch.h"

using namespace gg;
using namespace gg::host;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (enter("paired_products", simd::Family::dense, nlhs, 2,
            "[X, Y] = paired_products(A, B, P, L, w, c)",
            nrhs, prhs, plhs))
    return;
  static const char *const names[] = {"A", "B", "P", "L", "w", "c"};
  requireArguments(nrhs, names);
  const std::int32_t mA = matrixRows(prhs[0], "A");
  const std::int32_t mB = matrixRows(prhs[1], "B");
  const std::int32_t mP = matrixRows(prhs[2], "P");
  const std::int32_t L = columnCount(prhs[3]);
  denseRows(prhs[4], "w");
  denseRows(prhs[5], "c", false);
  if (L > 0) {  // with no columns nothing is read
    requireColumns(prhs[0], "A", mP, "the row count of P");
    requireColumns(prhs[1], "B", mP, "the row count of P");
    requireColumns(prhs[2], "P", L, "L");
    requireElements(prhs[4], "w", L);
    requireElements(prhs[5], "c", L);
  }
  requireOutputSize(mA, L, "X");
  requireOutputSize(mB, L, "Y");

  freeWarmScratchAtExit();  // the packing panels stay warm between calls
  Converted cv;
  auto re = [&](int slot) { return cv.re(prhs[slot], elementCount(prhs[slot])); };
  const double *A = re(0), *B = re(1), *P = re(2), *w = re(4), *cRe = re(5);
  const double *cIm = cv.im(prhs[5], elementCount(prhs[5]));
  mxArray *X = mxCreateDoubleMatrix(mA, L, mxREAL);
  plhs[0] = X;
  double *yRe = nullptr, *yIm = nullptr;
  if (nlhs >= 2) {
    mxArray *Y = mxCreateDoubleMatrix(mB, L, mxCOMPLEX);
    plhs[1] = Y;
    yRe = mxGetPr(Y);
    yIm = mxGetPi(Y);
  }
  PairedProductsCall call;
  call.mA = mA, call.mB = mB, call.mP = mP, call.L = L;
  call.A = A, call.B = B, call.P = P, call.w = w, call.cRe = cRe, call.cIm = cIm;
  call.X = mxGetPr(X), call.Yre = yRe, call.Yim = yIm;
  PairedProducts(call);
}

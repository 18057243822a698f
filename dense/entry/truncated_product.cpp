// C = truncated_product(A, B, L)
// C (mA x L, real) = A(:, 1:mB) * B(:, 1:L), mA and mB the row counts of A
// and B.  A and B are real, double or single.
#include "dense/dense_kernels.h"
#include "host/binding.h"
#include "host/dense_args.h"
#include "host/scratch.h"

using namespace gg;
using namespace gg::host;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (enter("truncated_product", simd::Family::dense, nlhs, 1,
            "C = truncated_product(A, B, L)",
            nrhs, prhs, plhs))
    return;
  static const char *const names[] = {"A", "B", "L"};
  requireArguments(nrhs, names);
  const std::int32_t mA = matrixRows(prhs[0], "A");
  const std::int32_t mB = matrixRows(prhs[1], "B");
  const std::int32_t L = columnCount(prhs[2]);
  if (L > 0) {  // with no columns nothing is read
    requireColumns(prhs[0], "A", mB, "the row count of B");
    requireColumns(prhs[1], "B", L, "L");
  }
  requireOutputSize(mA, L, "C");

  freeWarmScratchAtExit();  // the packing panels stay warm between calls
  Converted cv;
  const double *A = cv.re(prhs[0], elementCount(prhs[0]));
  const double *B = cv.re(prhs[1], elementCount(prhs[1]));
  mxArray *C = mxCreateDoubleMatrix(mA, L, mxREAL);
  plhs[0] = C;
  TruncatedProductCall call;
  call.mA = mA, call.mB = mB, call.L = L;
  call.A = A, call.B = B, call.C = mxGetPr(C);
  TruncatedProduct(call);
}

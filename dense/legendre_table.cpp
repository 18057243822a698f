// T = legendre_table(x, L)
// T (m x L, real), T(k, l) = sqrt(l + 1/2) * P_l(x_k) for the degrees
// l = 0..L-1 at the first m elements of x, m its row count.  Only the real
// plane of x is read.
#include "dense/dense_kernels.h"
#include "host/binding.h"
#include "host/dense_args.h"

using namespace gg;
using namespace gg::host;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  (void)nlhs;
  static const char *const names[] = {"x", "L"};
  requireArguments(nrhs, names);
  const std::int32_t m = denseRows(prhs[0], "x");
  const std::int32_t L = columnCount(prhs[1]);
  if (L > 0 && elementCount(prhs[0]) < m)
    fail("x must hold at least m = %d points (its row count); it has no columns", m);
  requireOutputSize(m, L, "T");

  mxArray *T = mxCreateDoubleMatrix(m, L, mxREAL);
  plhs[0] = T;
  LegendreTable(m, L, mxGetPr(prhs[0]), mxGetPr(T));
}

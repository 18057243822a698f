// T = legendre_table(x, L)
// T (m x L, real), T(k, l) = sqrt(l + 1/2) * P_l(x_k) for the degrees
// l = 0..L-1 at the first m elements of x, m its row count (x with more
// columns warns that the others are not used).  x is real, double or
// single.
#include <algorithm>

#include "dense/dense_kernels.h"
#include "host/binding.h"
#include "host/dense_args.h"

using namespace gg;
using namespace gg::host;

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (enter("legendre_table", simd::Family::dense, nlhs, 1,
            "T = legendre_table(x, L)",
            nrhs, prhs, plhs))
    return;
  static const char *const names[] = {"x", "L"};
  requireArguments(nrhs, names);
  const std::int32_t m = denseRows(prhs[0], "x");
  const std::int32_t L = columnCount(prhs[1]);
  if (L > 0 && elementCount(prhs[0]) < m)
    fail(Err::tooSmall, "x must hold at least m = %d points (its row count); it has no columns",
         m);
  requireOutputSize(m, L, "T");
  if (L > 0 && m > 0 && mxGetN(prhs[0]) > 1)
    warnOnce("firstColumnOnly",
             "x is %d x %llu: only the m = %d rows of its first column are used; pass x(:) for "
             "a table at all its points",
             m, static_cast<unsigned long long>(mxGetN(prhs[0])), m);

  Converted cv;
  // x may hold fewer than m elements where nothing is read (L <= 0).
  const std::int64_t points = std::min<std::int64_t>(m, elementCount(prhs[0]));
  const double *x = cv.re(prhs[0], points);
  mxArray *T = mxCreateDoubleMatrix(m, L, mxREAL);
  plhs[0] = T;
  LegendreTableCall call;
  call.m = m, call.L = L, call.x = x, call.T = mxGetPr(T);
  LegendreTable(call);
}

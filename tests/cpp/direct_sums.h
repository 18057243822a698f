// Helpers of the C++ tests: host arrays from plain vectors, and the exact
// sums the transforms approximate, in long double.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "standin/entries.h"
#include "standin/standin.h"

namespace ggtest {

using cplx = std::complex<long double>;

// A real (or complex when im is given) double column/matrix m x n.
mxArray *matrix(std::size_t m, std::size_t n, const std::vector<double> &re,
                const std::vector<double> &im = {});
// The same with any dimensions (for arrays of more than two).
mxArray *ndArray(const std::vector<std::size_t> &dims, const std::vector<double> &re,
               const std::vector<double> &im = {});
mxArray *scalar(double v);
std::vector<cplx> values(const mxArray *a);  // both planes; absent im = 0

// F(r, c) = 1/(N1 N2) sum_k d_k exp(+2 pi i (j xi2_k / N2 + i xi1_k / N1)),
// j = r - floor(N2/2), i = c - floor(N1/2); column-major N2 x N1.
std::vector<cplx> adjointDirect(const std::vector<double> &xi1, const std::vector<double> &xi2,
                                const std::vector<cplx> &d, int N1, int N2);
// t_k = sum_{r,c} f(r, c) exp(-2 pi i (j xi2_k / N2 + i xi1_k / N1)).
std::vector<cplx> forwardDirect(const std::vector<double> &xi1, const std::vector<double> &xi2,
                                const std::vector<cplx> &f, int N1, int N2);

// max |a - b| / max |b|
double relativeError(const std::vector<cplx> &a, const std::vector<cplx> &b);

// Calls an entry through the stand-in, destroying its inputs afterwards.
struct Result {
  std::optional<std::string> error;
  std::vector<mxArray *> outputs;  // owned by the caller: destroy()
  void destroy();
};
Result run(EntryFn entry, std::vector<mxArray *> inputs, int nlhs = 1);

}  // namespace ggtest

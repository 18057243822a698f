/*
 * Builds host arrays for the tests, calls an entry on them and supplies exact answers to compare
 * with. A test passes arrays from the builders to the runner, which consumes them, then reads the
 * outputs as complex vectors and measures them against a direct sum. The direct sums visit every
 * grid cell for every point in long double, so they suit small problems only.
 */
#include "direct_sums.h"

#include <algorithm>
#include <cmath>

namespace ggtest {

mxArray *matrix(std::size_t m, std::size_t n, const std::vector<double> &re,
                const std::vector<double> &im) {
  // An empty im makes the array real. The copies do not check lengths, so re and im must hold no
  // more than m * n values.
  mxArray *a = mxCreateDoubleMatrix(m, n, im.empty() ? mxREAL : mxCOMPLEX);
  std::copy(re.begin(), re.end(), mxGetPr(a));
  if (!im.empty()) std::copy(im.begin(), im.end(), mxGetPi(a));
  return a;
}

mxArray *ndArray(const std::vector<std::size_t> &dims, const std::vector<double> &re,
               const std::vector<double> &im) {
  mxArray *a = standin::createArray(mxDOUBLE_CLASS, dims, !im.empty());
  std::copy(re.begin(), re.end(), mxGetPr(a));
  if (!im.empty()) std::copy(im.begin(), im.end(), mxGetPi(a));
  return a;
}

mxArray *scalar(double v) { return matrix(1, 1, {v}); }

std::vector<cplx> values(const mxArray *a) {
  const std::size_t n = mxGetM(a) * mxGetN(a);
  std::vector<cplx> v(n);
  const double *re = mxGetPr(a), *im = mxGetPi(a);
  for (std::size_t k = 0; k < n; ++k) v[k] = cplx(re[k], im ? im[k] : 0.0);
  return v;
}

static const long double kTwoPi = 6.283185307179586476925286766559L;

std::vector<cplx> adjointDirect(const std::vector<double> &xi1, const std::vector<double> &xi2,
                                const std::vector<cplx> &d, int N1, int N2) {
  std::vector<cplx> F(static_cast<std::size_t>(N1) * N2);
  for (int c = 0; c < N1; ++c)
    for (int r = 0; r < N2; ++r) {
      // Indices are centred by integer halving: N2 = 4 gives j = -2 .. 1, N2 = 5 gives -2 .. 2.
      const long double j = r - N2 / 2, i = c - N1 / 2;
      cplx s = 0;
      for (std::size_t k = 0; k < d.size(); ++k) {
        // Reduce the phase argument exactly enough: fractional turns only.
        long double turns = j * xi2[k] / N2 + i * xi1[k] / N1;
        // Whole turns do not change the phase, so -0.25 becomes 0.75; the small angle keeps the
        // rounding of kTwoPi from being magnified.
        turns -= std::floor(turns);
        s += d[k] * std::polar(1.0L, kTwoPi * turns);
      }
      F[r + static_cast<std::size_t>(c) * N2] = s / static_cast<long double>(N1 * N2);
    }
  return F;
}

// Uses the opposite phase sign to adjointDirect and no 1/(N1 N2) factor, so the two are conjugate
// transposes up to that factor.
std::vector<cplx> forwardDirect(const std::vector<double> &xi1, const std::vector<double> &xi2,
                                const std::vector<cplx> &f, int N1, int N2) {
  std::vector<cplx> t(xi1.size());
  for (std::size_t k = 0; k < xi1.size(); ++k) {
    cplx s = 0;
    for (int c = 0; c < N1; ++c)
      for (int r = 0; r < N2; ++r) {
        const long double j = r - N2 / 2, i = c - N1 / 2;
        long double turns = j * xi2[k] / N2 + i * xi1[k] / N1;
        turns -= std::floor(turns);
        s += f[r + static_cast<std::size_t>(c) * N2] * std::polar(1.0L, -kTwoPi * turns);
      }
    t[k] = s;
  }
  return t;
}

double relativeError(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  long double num = 0, den = 0;
  for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
    num = std::max(num, std::abs(a[k] - b[k]));
    den = std::max(den, std::abs(b[k]));
  }
  // Different lengths give infinity, which fails an upper bound on the error. If b is all zeros,
  // the absolute error is returned instead.
  if (a.size() != b.size()) return INFINITY;
  return static_cast<double>(den > 0 ? num / den : num);
}

void Result::destroy() {
  for (mxArray *a : outputs) mxDestroyArray(a);
  outputs.clear();
}

// Takes ownership of the inputs, so one array must not appear twice in the list. One output slot
// exists even for nlhs = 0, since a host entry may still set plhs[0]. Null slots are dropped, so
// outputs can be shorter than nlhs.
Result run(EntryFn entry, std::vector<mxArray *> inputs, int nlhs) {
  Result res;
  std::vector<mxArray *> plhs(std::max(nlhs, 1), nullptr);
  std::vector<const mxArray *> prhs(inputs.begin(), inputs.end());
  res.error = standin::call(entry, nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data());
  for (mxArray *a : plhs)
    if (a != nullptr) res.outputs.push_back(a);
  for (mxArray *a : inputs) mxDestroyArray(a);
  return res;
}

}  // namespace ggtest

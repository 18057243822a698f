// The stand-in host's own FFT (the host's "fft2" / "ifft2" where FFTW is not
// built in): the exact DFT to rounding for every size, and FFTW's results to
// rounding where both are built.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "direct_sums.h"
#include "standin/fft.h"

using namespace ggtest;

namespace {

struct Size {
  std::size_t m, n;
};
// Even grids (what the transforms ask for: twice the transform size, odd
// transform sizes included), odd and prime lengths, vectors and a scalar.
constexpr Size kSizes[] = {{1, 1}, {2, 2}, {1, 7}, {9, 1}, {14, 6}, {30, 42}, {64, 32},
                           {5, 3}, {202, 4}, {8, 101}, {250, 18}, {512, 16}};

std::vector<double> sequence(std::size_t count, unsigned seed) {
  std::vector<double> v(count);
  unsigned s = seed;
  for (double &x : v) {
    s = s * 1103515245u + 12345u;
    x = static_cast<double>(s >> 8) / 8388608.0 - 1.0;
  }
  return v;
}

// The 2-D DFT by its sums, in long double: columns, then rows.
std::vector<cplx> dft2(std::size_t m, std::size_t n, const std::vector<double> &re,
                       const std::vector<double> &im, bool inverse) {
  const long double pi = 3.141592653589793238462643383279502884L, sign = inverse ? 1.0L : -1.0L;
  auto roots = [&](std::size_t L) {
    std::vector<cplx> w(L);
    for (std::size_t k = 0; k < L; ++k) w[k] = std::polar(1.0L, sign * 2 * pi * k / L);
    return w;
  };
  const std::vector<cplx> wm = roots(m), wn = roots(n);
  std::vector<cplx> col(m * n), out(m * n);
  for (std::size_t c = 0; c < n; ++c)
    for (std::size_t k = 0; k < m; ++k) {
      cplx s = 0;
      for (std::size_t r = 0; r < m; ++r) s += cplx(re[r + c * m], im[r + c * m]) * wm[k * r % m];
      col[k + c * m] = s;
    }
  const long double scale = inverse ? 1.0L / (m * n) : 1.0L;
  for (std::size_t k = 0; k < m; ++k)
    for (std::size_t l = 0; l < n; ++l) {
      cplx s = 0;
      for (std::size_t c = 0; c < n; ++c) s += col[k + c * m] * wn[l * c % n];
      out[k + l * m] = s * scale;
    }
  return out;
}

std::vector<cplx> own(std::size_t m, std::size_t n, const std::vector<double> &re,
                      const std::vector<double> &im, bool inverse) {
  std::vector<double> oRe(m * n), oIm(m * n);
  standin::ownFft2(m, n, re.data(), im.empty() ? nullptr : im.data(), oRe.data(), oIm.data(),
                   inverse);
  std::vector<cplx> out(m * n);
  for (std::size_t i = 0; i < m * n; ++i) out[i] = cplx(oRe[i], oIm[i]);
  return out;
}

// Error bound of a rounded FFT, relative to the largest output value (the
// errors seen are below a tenth of it).
double bound(std::size_t m, std::size_t n) {
  return 4 * 2.220446049250313e-16 * std::log2(2.0 * static_cast<double>(m * n));
}

TEST(StandinFft, IsTheDftToRounding) {
  for (const Size &z : kSizes)
    for (bool inverse : {false, true}) {
      const std::vector<double> re = sequence(z.m * z.n, 3), im = sequence(z.m * z.n, 5);
      const double e = relativeError(own(z.m, z.n, re, im, inverse), dft2(z.m, z.n, re, im, inverse));
      EXPECT_LE(e, bound(z.m, z.n)) << z.m << " x " << z.n << (inverse ? " inverse" : "");
    }
  // A real input: the imaginary plane absent.
  const std::vector<double> re = sequence(14 * 6, 7), zero(14 * 6, 0.0);
  EXPECT_LE(relativeError(own(14, 6, re, {}, false), dft2(14, 6, re, zero, false)), bound(14, 6));
}

#if defined(GAUSSGRID_STANDIN_FFTW)
// The host's fft2 / ifft2 here are FFTW's.
TEST(StandinFft, AgreesWithFftwToRounding) {
  for (const Size &z : kSizes)
    for (bool inverse : {false, true}) {
      const std::vector<double> re = sequence(z.m * z.n, 11), im = sequence(z.m * z.n, 13);
      mxArray *in = matrix(z.m, z.n, re, im), *out = nullptr;
      ASSERT_EQ(mexCallMATLAB(1, &out, 1, &in, inverse ? "ifft2" : "fft2"), 0);
      const double e = relativeError(own(z.m, z.n, re, im, inverse), values(out));
      EXPECT_LE(e, bound(z.m, z.n)) << z.m << " x " << z.n << (inverse ? " inverse" : "");
      mxDestroyArray(in);
      mxDestroyArray(out);
    }
}
#endif

}  // namespace

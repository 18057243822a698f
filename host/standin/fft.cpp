// Mixed-radix decimation in time: a length L = p * q splits into p
// interleaved transforms of length q (p the smallest prime factor of L),
// combined by a p-point DFT per output column.  The work is
// L * (sum of L's prime factors), which stays small for the grid sizes the
// tests give (twice the transform sizes, primes below a few hundred).
// The roots of unity come from series in + - * / alone, not from the C
// library's sin and cos (x87 instructions in MinGW-w64's runtime, whose
// last bits may differ between CPUs): the transform gives the same bits on
// every CPU and compiler that round each operation as IEEE 754 says.
#include "fft.h"

#include <vector>

namespace standin {
namespace {

struct Complex {
  double re, im;
};

Complex mul(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

// cos and sin of x in [0, pi/4] by their Taylor series (terms below 1e-17).
Complex cosSin(double x) {
  const double x2 = x * x;
  double c = 1.0, s = 1.0;
  for (int k = 22; k >= 2; k -= 2) {
    c = 1.0 - c * x2 / (k * (k - 1));
    s = 1.0 - s * x2 / ((k + 1) * k);
  }
  return {c, s * x};
}

// exp(-2*pi*i*k/n) for 0 <= k < n: the angle reduced to the first octant
// in integers (8k = o*n + r), then mirrored and rotated back.
Complex root(std::size_t k, std::size_t n) {
  const double quarterPi = 0.78539816339744830962;
  const std::size_t o = 8 * k / n, r = 8 * k - o * n;
  // Odd octants run backwards from their upper end.
  const std::size_t num = (o % 2 == 0) ? r : n - r;
  const Complex t = cosSin(quarterPi * static_cast<double>(num) / static_cast<double>(n));
  // cos and sin of the angle 2*pi*k/n from those of the reduced one.
  double c, s;
  switch (o) {
    case 0: c = t.re; s = t.im; break;
    case 1: c = t.im; s = t.re; break;
    case 2: c = -t.im; s = t.re; break;
    case 3: c = -t.re; s = t.im; break;
    case 4: c = -t.re; s = -t.im; break;
    case 5: c = -t.im; s = -t.re; break;
    case 6: c = t.im; s = -t.re; break;
    default: c = t.re; s = -t.im; break;
  }
  return {c, -s};
}

// One transform length with its roots of unity w[k] = exp(-+2*pi*i*k/n).
class Fft1 {
 public:
  Fft1(std::size_t n, bool inverse) : n_(n), w_(n), buffer_(n) {
    for (std::size_t k = 0; k < n; ++k) {
      w_[k] = root(k, n);
      if (inverse) w_[k].im = -w_[k].im;
    }
  }

  // x[0], x[stride], ... x[(n-1)*stride] transformed in place.
  void run(Complex *x, std::size_t stride) {
    for (std::size_t i = 0; i < n_; ++i) buffer_[i] = x[i * stride];
    scratch_.resize(n_);
    transform(buffer_.data(), 1, scratch_.data(), n_);
    for (std::size_t i = 0; i < n_; ++i) x[i * stride] = scratch_[i];
  }

 private:
  // out[0 .. L) = DFT of in[0], in[stride], ... (L = n_ / stride).
  void transform(const Complex *in, std::size_t stride, Complex *out, std::size_t L) {
    if (L == 1) {
      out[0] = in[0];
      return;
    }
    std::size_t p = 2;
    while (L % p != 0 && p * p <= L) ++p;
    if (L % p != 0) p = L;
    const std::size_t q = L / p;
    for (std::size_t j = 0; j < p; ++j) transform(in + j * stride, stride * p, out + j * q, q);
    // Twiddled, then a p-point DFT across the p sub-transforms, column k.
    const std::size_t step = n_ / L;  // w_[m * step] = exp(-+2*pi*i*m/L)
    std::vector<Complex> t(p);
    for (std::size_t k = 0; k < q; ++k) {
      for (std::size_t j = 0; j < p; ++j) t[j] = mul(out[k + j * q], w_[(j * k % L) * step]);
      for (std::size_t r = 0; r < p; ++r) {
        Complex s{0.0, 0.0};
        for (std::size_t j = 0; j < p; ++j) {
          const Complex v = mul(t[j], w_[(j * r % p) * q * step]);
          s.re += v.re;
          s.im += v.im;
        }
        out[k + r * q] = s;
      }
    }
  }

  std::size_t n_;
  std::vector<Complex> w_, buffer_, scratch_;
};

}  // namespace

void ownFft2(std::size_t m, std::size_t n, const double *re, const double *im, double *outRe,
             double *outIm, bool inverse) {
  const std::size_t count = m * n;
  if (count == 0) return;
  std::vector<Complex> x(count);
  for (std::size_t i = 0; i < count; ++i) x[i] = {re[i], im != nullptr ? im[i] : 0.0};
  Fft1 columns(m, inverse), rows(n, inverse);
  for (std::size_t c = 0; c < n; ++c) columns.run(x.data() + c * m, 1);
  for (std::size_t r = 0; r < m; ++r) rows.run(x.data() + r, m);
  const double scale = inverse ? 1.0 / (static_cast<double>(m) * static_cast<double>(n)) : 1.0;
  for (std::size_t i = 0; i < count; ++i) {
    outRe[i] = inverse ? x[i].re * scale : x[i].re;
    outIm[i] = inverse ? x[i].im * scale : x[i].im;
  }
}

}  // namespace standin

// The kernels give the same bits on every platform whose C library gives
// the same exponentials: digests of their outputs over a fixed table of
// cases, compared with digests recorded on x86-64 Linux.  The dense kernels
// use no library function but sqrt (correctly rounded everywhere), so their
// digest is one value for every platform.  The gridding kernels call exp
// and expf; their digest is recorded per exponential variant, recognised by
// a digest of exp and expf themselves: glibc on x86-64 chooses a variant by
// the CPU (FMA or not, or as GLIBC_TUNABLES says), glibc on aarch64 gives
// the bits of the x86-64 FMA variant, and MinGW-w64 links its own runtime's
// exp and expf into the program (the same code on Windows and under Wine;
// x87 instructions, so a CPU whose x87 rounds differently shows as another
// variant).  Another C library has its own exponentials; there the gridding
// digest is not compared.
//
// Whole calls of the transforms carry the host's FFT as well: their digest
// is recorded for the exponentials where the stand-in computes the FFT
// itself (its bits are the same on every CPU; MinGW-w64), and only printed
// where FFTW computes it (FFTW's last bits follow its version and the
// codelets it picks for the CPU).  Windows and Linux give different
// whole-call bits: both the exponentials and the FFT differ.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "adjoint/spread.h"
#include "bits.h"
#include "direct_sums.h"
#include "dense/dense_kernels.h"
#include "forward/interp.h"

namespace {

// FNV-1a over the bits of every value.
class Digest {
 public:
  void add(double x) {
    const std::uint64_t b = ggbits::bitsOf(x);
    for (int i = 0; i < 8; ++i) {
      h_ ^= (b >> (8 * i)) & 0xff;
      h_ *= 0x100000001b3ULL;
    }
  }
  void add(const std::vector<double> &v) {
    for (double x : v) add(x);
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

std::string hex(std::uint64_t v) {
  char s[32];
  std::snprintf(s, sizeof s, "0x%016llx", static_cast<unsigned long long>(v));
  return s;
}

// Inputs from a fixed integer sequence, so that they are the same doubles
// everywhere: uniform on [-1, 1) in steps of 2^-30.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : s_(seed) {}
  double next() {
    s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(static_cast<std::int64_t>(s_ >> 33) - (std::int64_t(1) << 30)) /
           static_cast<double>(std::int64_t(1) << 30);
  }
  std::vector<double> take(std::size_t n) {
    std::vector<double> v(n);
    for (double &x : v) x = next();
    return v;
  }

 private:
  std::uint64_t s_;
};

// exp and expf over the arguments the kernels give them (0 down to -40).
std::uint64_t exponentialsDigest() {
  Digest d;
  Sequence s(7);
  for (int k = 0; k < 20000; ++k) {
    const double x = 20.0 * (s.next() - 1.0);
    d.add(std::exp(x));
    d.add(static_cast<double>(std::exp(static_cast<float>(x))));
  }
  return d.value();
}

struct GridCase {
  std::int32_t M, N, w, K;
  double tau;
  bool complexValues;
};

constexpr GridCase kGridCases[] = {
    {8, 8, 2, 40, 0.9, true},        {16, 12, 4, 300, 0.35, true},
    {32, 64, 7, 1000, 0.17, false},  {6, 10, 9, 200, 0.12, true},
    {64, 32, 5, 2000, 0.25, true},
};

std::uint64_t griddingDigest() {
  Digest d;
  Sequence s(11);
  for (const GridCase &c : kGridCases)
    for (bool single : {false, true}) {
      // Reduced coordinates: within half a period, with periods M/2, N/2.
      std::vector<double> xr = s.take(c.K), xc = s.take(c.K);
      for (double &x : xr) x *= 0.25 * c.M;
      for (double &x : xc) x *= 0.25 * c.N;
      const std::vector<double> re = s.take(c.K), im = s.take(c.K);
      const std::size_t cells = static_cast<std::size_t>(c.M) * c.N;
      std::vector<double> gRe(cells), gIm(cells);
      const double *dIm = c.complexValues ? im.data() : nullptr;
      const gg::Geometry g{c.M, c.N, c.w, c.K, xc.data(), xr.data(), c.tau};
      const bool spread =
          single ? gg::Uproj_single_prec(g, {re.data(), dIm}, {gRe.data(), gIm.data()})
                 : gg::Uproj(g, {re.data(), dIm}, {gRe.data(), gIm.data()});
      EXPECT_TRUE(spread);
      d.add(gRe);
      d.add(gIm);
      // Interpolation from the grid just spread.
      std::vector<double> tRe(c.K), tIm(c.K);
      const bool interp =
          single ? gg::Vproj_single_precision(g, {gRe.data(), gIm.data()}, {tRe.data(), tIm.data()})
                 : gg::Vproj(g, {gRe.data(), gIm.data()}, {tRe.data(), tIm.data()});
      EXPECT_TRUE(interp);
      d.add(tRe);
      d.add(tIm);
    }
  return d.value();
}

std::uint64_t denseDigest() {
  Digest d;
  Sequence s(13);
  const std::int32_t shapes[][3] = {{1, 1, 1}, {7, 5, 3}, {33, 17, 9}, {64, 64, 64}, {130, 40, 71}};
  for (const auto &sh : shapes) {
    const std::int32_t m = sh[0], k = sh[1], L = sh[2];
    const std::vector<double> A = s.take(std::size_t(m) * k), B = s.take(std::size_t(k) * L);
    std::vector<double> C(std::size_t(m) * L);
    gg::TruncatedProduct({m, k, L, A.data(), B.data(), C.data()});
    d.add(C);

    const std::vector<double> B2 = s.take(std::size_t(m) * k), P = s.take(std::size_t(k) * L);
    const std::vector<double> w = s.take(L), cRe = s.take(L), cIm = s.take(L);
    std::vector<double> X(std::size_t(m) * L), Yre(X.size()), Yim(X.size());
    gg::PairedProducts({m, m, k, L, A.data(), B2.data(), P.data(), w.data(), cRe.data(),
                        cIm.data(), X.data(), Yre.data(), Yim.data()});
    d.add(X);
    d.add(Yre);
    d.add(Yim);

    std::vector<double> T(std::size_t(m) * L);
    gg::LegendreTable({m, L, A.data(), T.data()});
    d.add(T);
  }
  return d.value();
}

// The transforms through the stand-in host: the adjoint of fixed samples
// and the forward transform of its result, each in double and in single
// precision, on even and odd sizes.
std::uint64_t wholeCallsDigest() {
  using namespace ggtest;
  Digest d;
  Sequence s(17);
  struct Case { int N1, N2, K; double tol; };
  const Case cases[] = {{16, 12, 300, -1}, {15, 9, 200, -1}, {16, 12, 300, 1e-5}};
  for (const Case &c : cases) {
    const std::vector<double> xi1 = s.take(c.K), xi2 = s.take(c.K);
    std::vector<double> x1 = xi1, x2 = xi2;
    for (double &x : x1) x *= 0.5 * c.N1;
    for (double &x : x2) x *= 0.5 * c.N2;
    std::vector<mxArray *> in = {matrix(c.K, 1, x1), matrix(c.K, 1, x2),
                                 matrix(c.K, 1, s.take(c.K), s.take(c.K)), scalar(c.N1),
                                 scalar(c.N2)};
    if (c.tol > 0) in.push_back(scalar(c.tol));
    Result a = run(gg_entry_nufft2_adjoint, in);
    EXPECT_FALSE(a.error) << *a.error;
    if (a.error) return 0;
    std::vector<cplx> F = values(a.outputs[0]);
    std::vector<double> re, im;
    for (const cplx &v : F) {
      re.push_back(static_cast<double>(v.real()));
      im.push_back(static_cast<double>(v.imag()));
    }
    d.add(re);
    d.add(im);
    std::vector<mxArray *> fin = {matrix(c.K, 1, x1), matrix(c.K, 1, x2),
                                  matrix(c.N2, c.N1, re, im)};
    if (c.tol > 0) fin.push_back(scalar(c.tol));
    Result f = run(gg_entry_nufft2_forward, fin);
    EXPECT_FALSE(f.error) << *f.error;
    if (f.error) return 0;
    for (const cplx &v : values(f.outputs[0])) {
      d.add(static_cast<double>(v.real()));
      d.add(static_cast<double>(v.imag()));
    }
    a.destroy();
    f.destroy();
  }
  return d.value();
}

// Recorded on x86-64 Linux (glibc 2.36, gcc 12).
constexpr std::uint64_t kDense = 0xf02290373103180eULL;

struct Variant {
  const char *name;
  std::uint64_t exponentials, gridding;
  // Whole calls on the stand-in's own FFT (0: not recorded).
  std::uint64_t wholeCallsOwnFft;
};
constexpr Variant kVariants[] = {
    {"glibc FMA exp (x86-64 with FMA; aarch64)", 0xfdb402ce0d40f0ddULL, 0x72dd73c685c5e19fULL, 0},
    {"glibc non-FMA exp (x86-64 without FMA, or GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA)",
     0x6d2529d9e7a1fa65ULL, 0xf48cd7b400cc1164ULL, 0},
    {"MinGW-w64 10 runtime exp (Windows x86-64, gcc 12)", 0x74f635032210d74aULL,
     0x56ab054132c1ee54ULL, 0x6da6482a5fcec477ULL},
};

const Variant *variantOf(std::uint64_t exponentials) {
  for (const Variant &v : kVariants)
    if (v.exponentials == exponentials) return &v;
  return nullptr;
}

TEST(PlatformBits, DenseKernelsGiveTheRecordedBits) {
  EXPECT_EQ(hex(denseDigest()), hex(kDense));
}

TEST(PlatformBits, GriddingKernelsGiveTheBitsRecordedForTheirExp) {
  const std::uint64_t e = exponentialsDigest(), g = griddingDigest();
  const Variant *variant = variantOf(e);
#if defined(__aarch64__) && defined(__GLIBC__)
  // glibc's exp and expf on aarch64 are those of the x86-64 FMA variant.
  ASSERT_EQ(hex(e), hex(kVariants[0].exponentials));
#endif
  if (variant == nullptr)
    GTEST_SKIP() << "exponentials of an unrecorded C library (" << hex(e) << "), gridding "
                 << hex(g);
  SCOPED_TRACE(variant->name);
  EXPECT_EQ(hex(g), hex(variant->gridding));
}

TEST(PlatformBits, WholeCallsGiveTheBitsRecordedForTheirExpAndFft) {
  const std::uint64_t e = exponentialsDigest(), w = wholeCallsDigest();
#if defined(GAUSSGRID_STANDIN_FFTW)
  GTEST_SKIP() << "the host's FFT is FFTW's; whole calls " << hex(w);
#endif
  const Variant *variant = variantOf(e);
  if (variant == nullptr || variant->wholeCallsOwnFft == 0)
    GTEST_SKIP() << "whole calls on the stand-in's FFT with unrecorded exponentials ("
                 << hex(e) << "): " << hex(w);
  SCOPED_TRACE(variant->name);
  EXPECT_EQ(hex(w), hex(variant->wholeCallsOwnFft));
}

}  // namespace

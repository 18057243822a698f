// The frame of the spreading kernels' vector paths (see spread_grid.h):
// window factors, bands, folds and extraction around a path's window loop.
//
// Order of the additions per cell, as in the reference kernels: first every
// window contribution in input order, then the row folds (top padding, then
// bottom padding), then the column folds (left, then right).  Bands own
// whole padded columns, so the window parts of one band land only on its
// cells and each band sees its samples in input order; in column-major
// layout the row folds stay inside a column, and the column folds only read
// the padding columns, which are complete once every band is done.
#include "adjoint/spread_grid.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/gridding.h"
#include "common/threads.h"

namespace gg::detail::spreading {
namespace {

// --- Samples: the reference's per-sample arithmetic. ---

// Padded column of window cell (0, 0): N/2 plus twice the coordinate,
// truncated, in the kernel's precision.
std::int32_t originColumn(double xc, std::int32_t N, double) {
  return N / 2 + static_cast<std::int32_t>(xc + xc);
}

std::int32_t originColumn(double xc, std::int32_t N, float) {
  const float xcf = static_cast<float>(xc);
  return N / 2 + static_cast<std::int32_t>(xcf + xcf);
}

Sample<double> sampleOf(double xr, double xc, double re, double im, std::int32_t M,
                        std::int32_t N, std::int32_t w, double tau, double) {
  const PointFactors f = pointFactors(xr, xc, w, tau);
  return {M / 2 + f.ia, N / 2 + f.ib, f.w0, f.eb0, f.ea1, f.eb1, f.ea0, re, im};
}

// Float twin: positions and factors in float, each exponential in double
// from a widened argument, rounded to float, taken in this order; sample
// values rounded to float.
Sample<float> sampleOf(double xr, double xc, double re, double im, std::int32_t M,
                       std::int32_t N, std::int32_t w, double tau, float) {
  const double negTau = -tau;
  const float wf = static_cast<float>(w);
  const float xrf = static_cast<float>(xr);
  const float xcf = static_cast<float>(xc);
  const float a = xrf + xrf;
  const float b = xcf + xcf;
  const std::int32_t ia = static_cast<std::int32_t>(a);
  const std::int32_t ib = static_cast<std::int32_t>(b);
  const float da = a - static_cast<float>(ia);
  const float db = b - static_cast<float>(ib);
  const float ga = static_cast<float>(std::exp(static_cast<double>(da * da) * negTau));
  const float gb = static_cast<float>(std::exp(static_cast<double>(db * db) * negTau));
  Sample<float> f;
  f.R0 = M / 2 + ia;
  f.C0 = N / 2 + ib;
  f.w0 = gb * ga;
  f.eb0 = static_cast<float>(std::exp(static_cast<double>((-2.0f * db) * wf) * tau));
  f.ea1 = static_cast<float>(std::exp(static_cast<double>(da + da) * tau));
  f.eb1 = static_cast<float>(std::exp(static_cast<double>(db + db) * tau));
  f.ea0 = static_cast<float>(std::exp(static_cast<double>((-2.0f * da) * wf) * tau));
  f.re = static_cast<float>(re);
  f.im = static_cast<float>(im);
  return f;
}

// Kernel table E[p][q] (symmetric), rows `lead` elements apart.
void fillTable(double *E, std::ptrdiff_t lead, std::int32_t w, double tau, double **rows) {
  for (std::int32_t p = 0; p <= 2 * w; ++p) rows[p] = E + p * lead;
  fillKernelTable(rows, w, tau);
}

void fillTable(float *E, std::ptrdiff_t lead, std::int32_t w, double tau, double **) {
  const double negTau = -tau;
  for (std::int32_t pp = -w; pp <= w; ++pp)
    for (std::int32_t qq = -w; qq <= w; ++qq)
      E[(pp + w) * lead + qq + w] =
          static_cast<float>(std::exp(static_cast<double>(qq * qq + pp * pp) * negTau));
}

// --- Element-wise column work (SSE2, the baseline). ---

void addInto(double *dst, const double *src, std::ptrdiff_t n) {
  std::ptrdiff_t i = 0;
  for (; i + 2 <= n; i += 2)
    _mm_storeu_pd(dst + i, _mm_add_pd(_mm_loadu_pd(dst + i), _mm_loadu_pd(src + i)));
  for (; i < n; ++i) dst[i] += src[i];
}

void addInto(float *dst, const float *src, std::ptrdiff_t n) {
  std::ptrdiff_t i = 0;
  for (; i + 4 <= n; i += 4)
    _mm_storeu_ps(dst + i, _mm_add_ps(_mm_loadu_ps(dst + i), _mm_loadu_ps(src + i)));
  for (; i < n; ++i) dst[i] += src[i];
}

void scaleOut(double *out, const double *src, std::ptrdiff_t n, double s) {
  const __m128d vs = _mm_set1_pd(s);
  std::ptrdiff_t i = 0;
  for (; i + 2 <= n; i += 2) _mm_storeu_pd(out + i, _mm_mul_pd(_mm_loadu_pd(src + i), vs));
  for (; i < n; ++i) out[i] = src[i] * s;
}

void scaleOut(double *out, const float *src, std::ptrdiff_t n, double s) {
  const __m128d vs = _mm_set1_pd(s);
  std::ptrdiff_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128 x = _mm_loadu_ps(src + i);
    _mm_storeu_pd(out + i, _mm_mul_pd(_mm_cvtps_pd(x), vs));
    _mm_storeu_pd(out + i + 2, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(x, x)), vs));
  }
  for (; i < n; ++i) out[i] = static_cast<double>(src[i]) * s;
}

// Row folds of one padded column: top padding rows r = 0 .. w-1 onto
// interior row w + wrap(r - w, M), then bottom padding rows w + M + r onto
// w + wrap(M + r, M), taken in runs of distinct target rows.
template <typename T>
void foldRows(T *col, std::int32_t M, std::int32_t w) {
  for (std::int32_t r = 0; r < w;) {
    const std::int32_t d = wrap(r - w, M);
    const std::int32_t n = w - r < M - d ? w - r : M - d;
    addInto(col + w + d, col + r, n);
    r += n;
  }
  for (std::int32_t r = 0; r < w;) {
    const std::int32_t d = wrap(M + r, M);
    const std::int32_t n = w - r < M - d ? w - r : M - d;
    addInto(col + w + d, col + w + M + r, n);
    r += n;
  }
}

// Column folds onto interior column d (padded index) over the interior rows:
// every left padding column c = 0 .. w-1 with wrap(c - w, N) = d - w, then
// every right padding column w + N + c with wrap(N + c, N) = d - w.
template <typename T>
void foldColumns(T *plane, std::ptrdiff_t stride, std::int32_t M, std::int32_t N,
                 std::int32_t w, std::int32_t d) {
  T *dst = plane + d * stride + w;
  for (std::int32_t c = wrap(d, N); c < w; c += N) addInto(dst, plane + c * stride + w, M);
  for (std::int32_t c = d - w; c < w; c += N) addInto(dst, plane + (w + N + c) * stride + w, M);
}

// Memory of one call, released together.
struct Allocations {
  void *block[12] = {};
  int used = 0;
  ~Allocations() {
    for (int i = 0; i < used; ++i) std::free(block[i]);
  }
  // Zeroed, 64-byte aligned room for n elements of T; null on failure.
  template <typename T>
  T *zeroed(std::size_t n) {
    if (n > (static_cast<std::size_t>(-1) - 64) / sizeof(T) || used == 12) return nullptr;
    void *raw = std::calloc(n * sizeof(T) + 64, 1);
    if (raw == nullptr) return nullptr;
    block[used++] = raw;
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(raw) + 63) & ~std::uintptr_t{63};
    return reinterpret_cast<T *>(at);
  }
};

// Start of part `part` of `parts` equal shares of n items.
std::size_t share(std::size_t n, int part, int parts) {
  return static_cast<std::size_t>((static_cast<unsigned __int128>(n) * part) / parts);
}

// Bytes of grid a band of columns should fill at most: it stays in the
// core's own cache while its samples are spread.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
// Samples per chunk and thread: the samples are split into bands one chunk
// at a time, which bounds the memory of the split.
constexpr std::size_t kChunkPerThread = std::size_t{1} << 14;

template <typename T>
bool runTyped(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
              const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
              double *outIm, WindowKernel<T> kernel) {
  const std::int32_t Mb = M + 2 * w, Nb = N + 2 * w, L = 2 * w + 1;
  const std::int32_t cols = Nb + 1;
  const int planes = dIm != nullptr ? 2 : 1;
  constexpr std::ptrdiff_t slack = kSlack<T>;
  // Rows 0 .. Mb and room for one vector past the last, columns aligned; a
  // column length of a multiple of 4 KiB would put every window column in
  // the same cache sets.
  std::ptrdiff_t stride = (static_cast<std::ptrdiff_t>(Mb) + slack + slack - 1) / slack * slack;
  if ((stride * static_cast<std::ptrdiff_t>(sizeof(T))) % 4096 == 0) stride += slack;
  const std::ptrdiff_t Elead = (L + slack - 1) / slack * slack;
  const std::size_t planeSize = static_cast<std::size_t>(stride) * static_cast<std::size_t>(cols);
  const std::size_t count = K > 0 ? static_cast<std::size_t>(K) : 0;

  const std::int64_t work = static_cast<std::int64_t>(count) * L * L + std::int64_t{M} * N;
  const int threads = gg::threads::forWork(work, std::int64_t{1} << 20);

  // Bands of `width` padded columns: band b holds columns
  // [b * width, min((b + 1) * width, cols)).  With threads, at least two
  // bands per thread, so that the bands can be shared out by their work.
  const std::size_t columnBytes = static_cast<std::size_t>(stride) * sizeof(T) * planes;
  std::int32_t width = static_cast<std::int32_t>(
      kBandBytes / columnBytes < static_cast<std::size_t>(cols) ? kBandBytes / columnBytes : cols);
  if (width < L) width = L < cols ? L : cols;
  if (threads > 1 && (cols + width - 1) / width < 2 * threads) {
    const std::int32_t wanted = 2 * threads < cols ? 2 * threads : cols;
    width = (cols + wanted - 1) / wanted;
  }
  const std::int32_t bands = (cols + width - 1) / width;
  // Bands one window can touch.
  const std::size_t perSample = static_cast<std::size_t>((L - 1 + width - 1) / width + 1);

  const std::size_t chunk = kChunkPerThread * static_cast<std::size_t>(threads);
  const std::size_t chunkCap = count < chunk ? (count > 0 ? count : 1) : chunk;

  Allocations mem;
  // Both planes in one block, the second starting half a page after a page
  // boundary relative to the first, so that a cell's load in one plane never
  // looks like a recent store to the same cell of the other (the processor
  // compares the low 12 address bits first).
  const std::size_t planeRoom = (planeSize * sizeof(T) + 4095) / 4096 * 4096 + 2048;
  if (planeSize > (static_cast<std::size_t>(-1) / 4) / sizeof(T)) return false;
  T *re = mem.zeroed<T>(planeRoom * planes / sizeof(T));
  T *im = planes == 2 && re != nullptr ? re + planeRoom / sizeof(T) : nullptr;
  T *E = mem.zeroed<T>(static_cast<std::size_t>(Elead) * L);
  double **rows = mem.zeroed<double *>(static_cast<std::size_t>(L));
  T *scratch = mem.zeroed<T>(static_cast<std::size_t>(Elead + slack) * threads);
  Sample<T> *split = mem.zeroed<Sample<T>>(chunkCap * perSample);
  // counts[p * bands + b]: samples of the chunk's part p in band b, then the
  // position of the next one in `split`.
  std::size_t *counts = mem.zeroed<std::size_t>(static_cast<std::size_t>(threads) * bands);
  std::size_t *bandStart = mem.zeroed<std::size_t>(static_cast<std::size_t>(bands) + 1);
  std::int32_t *group = mem.zeroed<std::int32_t>(static_cast<std::size_t>(threads) + 1);
  if (re == nullptr || E == nullptr || rows == nullptr || scratch == nullptr || split == nullptr ||
      counts == nullptr || bandStart == nullptr || group == nullptr)
    return false;
  fillTable(E, Elead, w, tau, rows);
  const Plan<T> plan{re, im, stride, E, Elead, L};

  auto bandsOf = [&](std::size_t k, std::int32_t &b0, std::int32_t &b1) {
    const std::int32_t c0 = originColumn(xc[k], N, T{});
    b0 = c0 / width;
    b1 = (c0 + L - 1) / width;
    if (b1 > bands - 1) b1 = bands - 1;
  };

  for (std::size_t k0 = 0; k0 < count; k0 += chunk) {
    const std::size_t n = count - k0 < chunk ? count - k0 : chunk;
    // Count the chunk's samples per part and band.
    gg::threads::run(threads, [&](int part, int parts) {
      std::size_t *c = counts + static_cast<std::size_t>(part) * bands;
      for (std::int32_t b = 0; b < bands; ++b) c[b] = 0;
      for (std::size_t k = k0 + share(n, part, parts); k < k0 + share(n, part + 1, parts); ++k) {
        std::int32_t b0, b1;
        bandsOf(k, b0, b1);
        for (std::int32_t b = b0; b <= b1; ++b) ++c[b];
      }
    });
    // Band b's samples: part 0's, then part 1's, ..., each in input order.
    std::size_t at = 0;
    for (std::int32_t b = 0; b < bands; ++b) {
      bandStart[b] = at;
      for (int p = 0; p < threads; ++p) {
        const std::size_t c = counts[static_cast<std::size_t>(p) * bands + b];
        counts[static_cast<std::size_t>(p) * bands + b] = at;
        at += c;
      }
    }
    bandStart[bands] = at;
    // Threads take contiguous runs of bands with about equal sample counts.
    group[0] = 0;
    for (int t = 1, b = 0; t <= threads; ++t) {
      const std::size_t goal = share(at, t, threads);
      while (b < bands && (t == threads || bandStart[b + 1] <= goal)) ++b;
      group[t] = b;
    }
    // Each part's samples, with their factors, into every band they touch.
    gg::threads::run(threads, [&](int part, int parts) {
      std::size_t *next = counts + static_cast<std::size_t>(part) * bands;
      for (std::size_t k = k0 + share(n, part, parts); k < k0 + share(n, part + 1, parts); ++k) {
        const Sample<T> s = sampleOf(xr[k], xc[k], dRe[k], dIm != nullptr ? dIm[k] : 0.0, M, N,
                                     w, tau, T{});
        std::int32_t b0, b1;
        bandsOf(k, b0, b1);
        for (std::int32_t b = b0; b <= b1; ++b) split[next[b]++] = s;
      }
    });
    // Every band's samples, band by band.
    gg::threads::run(threads, [&](int part, int) {
      T *fa = scratch + static_cast<std::size_t>(Elead + slack) * part;
      for (std::int32_t b = group[part]; b < group[part + 1]; ++b) {
        const std::int32_t cHi = (b + 1) * width < cols ? (b + 1) * width : cols;
        kernel(plan, split + bandStart[b], bandStart[b + 1] - bandStart[b], b * width, cHi, fa);
      }
    });
  }

  // Row folds of the padding columns, which the column folds read.
  if (w > 0)
    gg::threads::run(threads, [&](int part, int parts) {
      for (std::size_t i = share(2 * w, part, parts); i < share(2 * w, part + 1, parts); ++i) {
        const std::int32_t c = i < static_cast<std::size_t>(w) ? static_cast<std::int32_t>(i)
                                                                : static_cast<std::int32_t>(N + i);
        foldRows(re + c * stride, M, w);
        if (im != nullptr) foldRows(im + c * stride, M, w);
      }
    });
  // Interior columns: row folds, column folds, extraction times s.
  const double s = tau / kPi;
  const double zero = static_cast<double>(T(0)) * s;
  gg::threads::run(threads, [&](int part, int parts) {
    for (std::size_t i = share(N, part, parts); i < share(N, part + 1, parts); ++i) {
      const std::int32_t c = static_cast<std::int32_t>(i), d = w + c;
      double *oRe = outRe + static_cast<std::ptrdiff_t>(c) * M;
      double *oIm = outIm + static_cast<std::ptrdiff_t>(c) * M;
      if (w > 0) {
        foldRows(re + d * stride, M, w);
        foldColumns(re, stride, M, N, w, d);
      }
      scaleOut(oRe, re + d * stride + w, M, s);
      if (im != nullptr) {
        if (w > 0) {
          foldRows(im + d * stride, M, w);
          foldColumns(im, stride, M, N, w, d);
        }
        scaleOut(oIm, im + d * stride + w, M, s);
      } else {
        // Real samples leave the imaginary grid all +0.0.
        for (std::int32_t r = 0; r < M; ++r) oIm[r] = zero;
      }
    }
  });
  return true;
}

}  // namespace

bool run(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
         const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
         double *outIm, WindowKernel<double> kernel) {
  return runTyped<double>(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, kernel);
}

bool run(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
         const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
         double *outIm, WindowKernel<float> kernel) {
  return runTyped<float>(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, kernel);
}

}  // namespace gg::detail::spreading

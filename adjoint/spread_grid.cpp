// The frame of the spreading kernels' vector paths (see spread_grid.h):
// window factors, bands, folds and extraction around a path's window loop.
//
// Order of the additions per cell, as in the reference kernels: first every
// window contribution in input order, then the row folds (top padding, then
// bottom padding), then the column folds (left, then right).  Bands own
// whole padded columns, so the window parts of one band land only on its
// cells and each band sees its samples in input order, whichever thread
// spreads it.  In column-major layout the row folds stay inside a column,
// and each padding column folds onto exactly one interior column, so the
// folds and the extraction split by interior columns once every band is
// done.
#include "adjoint/spread_grid.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "common/warm.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define GG_SPREAD_GRID_SSE2 1
#endif

#include <cmath>
#include <cstdlib>
#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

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

// Float twin: the float factors of spreading; sample values rounded to
// float.
Sample<float> sampleOf(double xr, double xc, double re, double im, std::int32_t M,
                       std::int32_t N, std::int32_t w, double tau, float) {
  const FloatFactors f = spreadFloatFactors(xr, xc, w, tau);
  return {M / 2 + f.ia, N / 2 + f.ib, f.w0, f.eb0, f.ea1, f.eb1, f.ea0, static_cast<float>(re),
          static_cast<float>(im)};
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

// --- Element-wise column work (SSE2, the x86-64 baseline; elsewhere the
// element loops alone, the same operations). ---

void addInto(double *dst, const double *src, std::ptrdiff_t n) {
  std::ptrdiff_t i = 0;
#if defined(GG_SPREAD_GRID_SSE2)
  for (; i + 2 <= n; i += 2)
    _mm_storeu_pd(dst + i, _mm_add_pd(_mm_loadu_pd(dst + i), _mm_loadu_pd(src + i)));
#endif
  for (; i < n; ++i) dst[i] += src[i];
}

void addInto(float *dst, const float *src, std::ptrdiff_t n) {
  std::ptrdiff_t i = 0;
#if defined(GG_SPREAD_GRID_SSE2)
  for (; i + 4 <= n; i += 4)
    _mm_storeu_ps(dst + i, _mm_add_ps(_mm_loadu_ps(dst + i), _mm_loadu_ps(src + i)));
#endif
  for (; i < n; ++i) dst[i] += src[i];
}

void scaleOut(double *out, const double *src, std::ptrdiff_t n, double s) {
  std::ptrdiff_t i = 0;
#if defined(GG_SPREAD_GRID_SSE2)
  const __m128d vs = _mm_set1_pd(s);
  for (; i + 2 <= n; i += 2) _mm_storeu_pd(out + i, _mm_mul_pd(_mm_loadu_pd(src + i), vs));
#endif
  for (; i < n; ++i) out[i] = src[i] * s;
}

void scaleOut(double *out, const float *src, std::ptrdiff_t n, double s) {
  std::ptrdiff_t i = 0;
#if defined(GG_SPREAD_GRID_SSE2)
  const __m128d vs = _mm_set1_pd(s);
  for (; i + 4 <= n; i += 4) {
    const __m128 x = _mm_loadu_ps(src + i);
    _mm_storeu_pd(out + i, _mm_mul_pd(_mm_cvtps_pd(x), vs));
    _mm_storeu_pd(out + i + 2, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(x, x)), vs));
  }
#endif
  for (; i < n; ++i) out[i] = static_cast<double>(src[i]) * s;
}

// Stores of placed samples.  A double sample is one cache line (the
// placed array is 64-byte aligned): it is written around the caches, so
// that the core that spreads it next reads it from memory rather than from
// the cache of the core that placed it, and no core has to fetch a line
// only to overwrite it.  putDone() orders those stores before what the
// thread does next (a barrier follows).
template <typename T>
void put(Sample<T> *to, const Sample<T> &s) {
  *to = s;
}
void putDone() {
#if defined(GG_SPREAD_GRID_SSE2)
  _mm_sfence();
#endif
}
#if defined(GG_SPREAD_GRID_SSE2)
static_assert(sizeof(Sample<double>) == 64, "a double sample fills one cache line");
void put(Sample<double> *to, const Sample<double> &s) {
  const __m128i *from = reinterpret_cast<const __m128i *>(&s);
  __m128i *d = reinterpret_cast<__m128i *>(to);
  const __m128i v0 = _mm_loadu_si128(from), v1 = _mm_loadu_si128(from + 1);
  const __m128i v2 = _mm_loadu_si128(from + 2), v3 = _mm_loadu_si128(from + 3);
  _mm_stream_si128(d, v0);
  _mm_stream_si128(d + 1, v1);
  _mm_stream_si128(d + 2, v2);
  _mm_stream_si128(d + 3, v3);
}
#endif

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

// Row folds of interior column d (padded index), then its column folds over
// the interior rows: every left padding column c = 0 .. w-1 with
// wrap(c - w, N) = d - w, then every right padding column w + N + c with
// wrap(N + c, N) = d - w, each after its own row folds.  Every padding
// column folds onto exactly one interior column, so the folds of different
// interior columns touch different columns.
template <typename T>
void foldColumn(T *plane, std::ptrdiff_t stride, std::int32_t M, std::int32_t N, std::int32_t w,
                std::int32_t d) {
  T *dst = plane + d * stride;
  foldRows(dst, M, w);
  for (std::int32_t c = wrap(d, N); c < w; c += N) {
    foldRows(plane + c * stride, M, w);
    addInto(dst + w, plane + c * stride + w, M);
  }
  for (std::int32_t c = d - w; c < w; c += N) {
    foldRows(plane + (w + N + c) * stride, M, w);
    addInto(dst + w, plane + (w + N + c) * stride + w, M);
  }
}

// Memory of one call, released together.
struct Allocations {
  void *block[16] = {};
  int used = 0;
  ~Allocations() {
    for (int i = 0; i < used; ++i) std::free(block[i]);
  }
  // Zeroed, 64-byte aligned room for n elements of T; null on failure.
  template <typename T>
  T *zeroed(std::size_t n) {
    if (n > (static_cast<std::size_t>(-1) - 64) / sizeof(T) || used == 16) return nullptr;
    void *raw = std::calloc(n * sizeof(T) + 64, 1);
    if (raw == nullptr) return nullptr;
    block[used++] = raw;
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(raw) + 63) & ~std::uintptr_t{63};
    return reinterpret_cast<T *>(at);
  }
};

// Start of part `part` of `parts` equal shares of n items.  n counts
// samples, columns, band work or the cache lines of an allocated grid, so
// n * parts stays far within 64 bits.
std::size_t share(std::size_t n, int part, int parts) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(part)) /
                                  static_cast<std::uint64_t>(parts));
}

// Bytes of grid a band of columns should fill at most: a quarter of the
// core's second-level cache (256 KiB where the cache size is not known), so
// that the band stays there, beside the stream of its samples, while they
// are spread.  Measured on a 1 MiB cache with eight threads: bands of up to
// 256 KiB spread at the one-thread speed per sample, bands of 470 KiB
// 1.3 to 1.6 times slower; one thread does not notice.
std::size_t bandBytes() {
  static const std::size_t bytes = [] {
    long l2 = 0;
#if defined(_SC_LEVEL2_CACHE_SIZE)
    l2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
#endif
    std::size_t b = l2 > 0 ? static_cast<std::size_t>(l2) / 4 : std::size_t{1} << 18;
    if (b < (std::size_t{1} << 17)) b = std::size_t{1} << 17;
    if (b > (std::size_t{1} << 20)) b = std::size_t{1} << 20;
    return b;
  }();
  return bytes;
}

// Samples per chunk (at least kChunk, at least kChunkPerThread per thread):
// the samples are split into bands one chunk at a time, which bounds the
// memory of the split.  Chunks are large: each one reloads the grid into
// the cores' caches, and with threads each costs two passes of all threads
// in step.
constexpr std::size_t kChunk = std::size_t{1} << 17;
constexpr std::size_t kChunkPerThread = std::size_t{1} << 15;
// With threads, the columns are cut into about this many fine bands per
// thread, and the fine bands into runs carrying about equal work: as many
// runs per thread as bands of the widest width fit, up to kRunsPerThread,
// at least one.  Each thread spreads its own runs first, then takes those
// of other threads that they have not begun, each in bands of at most
// `width` columns.  Runs taken as threads come free keep the threads busy
// when some of them are slowed (a shared machine, cores far from the
// memory they write); every thread has the same number of runs, so that
// none starts with more work than the others, and a run is no narrower
// than about a band, so that more runs do not cut more windows.
constexpr std::int32_t kFinePerThread = 8;
constexpr int kRunsPerThread = 4;

// Runs for `threads` threads over `cols` columns in bands of up to
// `width` columns.
int runsFor(int threads, std::int32_t cols, std::int32_t width) {
  if (threads <= 1) return 1;
  const std::int64_t perThread = cols / (static_cast<std::int64_t>(width) * threads);
  return threads * static_cast<int>(perThread < 1 ? 1 : perThread > kRunsPerThread ? kRunsPerThread
                                                                                     : perThread);
}

// The split of the samples into bands of padded columns, one chunk of
// samples at a time, each chunk cut into one part per thread.  count()
// histograms a part's samples by the first fine band their window touches
// and the number of further ones; plan() cuts the fine bands into runs of
// about equal work, each run into bands, and reserves each band's places
// in one array (part 0's samples, then part 1's, ..., each in input
// order); bandsOf() names the bands a sample goes into and place() its
// next place there.
class BandSplit {
 public:
  bool init(int threads, std::int32_t cols, std::int32_t L, std::int32_t width,
            Allocations &mem) {
    threads_ = threads;
    runs_ = runsFor(threads, cols, width);
    cols_ = cols;
    L_ = L;
    width_ = width;
    fine_ = width;
    if (threads > 1) {
      const std::int32_t perThread =
          kFinePerThread * threads > 4 * runs_ ? kFinePerThread * threads : 4 * runs_;
      fine_ = (cols + perThread - 1) / perThread;
      if (fine_ < (L - 1 + 7) / 8) fine_ = (L - 1 + 7) / 8;
      if (fine_ < 1) fine_ = 1;
      if (fine_ > width) fine_ = width;
    }
    nf_ = (cols + fine_ - 1) / fine_;
    D_ = (L - 1 + fine_ - 1) / fine_;
    const std::size_t cells = static_cast<std::size_t>(nf_) * (D_ + 1);
    hist_ = mem.zeroed<std::uint32_t>(cells * threads);
    total_ = mem.zeroed<std::size_t>(cells);
    touch_ = mem.zeroed<std::int64_t>(static_cast<std::size_t>(nf_) + 1);
    group_ = mem.zeroed<std::int32_t>(static_cast<std::size_t>(runs_) + 1);
    bandLo_ = mem.zeroed<std::int32_t>(static_cast<std::size_t>(nf_) + 1);
    bandOf_ = mem.zeroed<std::int32_t>(static_cast<std::size_t>(nf_));
    next_ = mem.zeroed<std::size_t>(static_cast<std::size_t>(nf_) * threads);
    start_ = mem.zeroed<std::size_t>(static_cast<std::size_t>(nf_) + 1);
    return hist_ != nullptr && total_ != nullptr && touch_ != nullptr && group_ != nullptr &&
           bandLo_ != nullptr && bandOf_ != nullptr && next_ != nullptr && start_ != nullptr;
  }

  // Fine bands touched by a window starting at padded column c0.
  void fineOf(std::int32_t c0, std::int32_t &first, std::int32_t &last) const {
    first = c0 / fine_;
    last = (c0 + L_ - 1) / fine_;
    if (last > nf_ - 1) last = nf_ - 1;
    if (first > last) first = last;
  }

  std::uint32_t *histogram(int part) {
    std::uint32_t *h = hist_ + static_cast<std::size_t>(part) * nf_ * (D_ + 1);
    for (std::size_t i = 0; i < static_cast<std::size_t>(nf_) * (D_ + 1); ++i) h[i] = 0;
    return h;
  }
  void count(std::uint32_t *h, std::int32_t c0) const {
    std::int32_t first, last;
    fineOf(c0, first, last);
    ++h[static_cast<std::size_t>(first) * (D_ + 1) + (last - first)];
  }

  // Bands and places for the chunk just counted; the number of placed
  // samples (a sample in several bands counts once per band).
  std::size_t plan() {
    const std::size_t cells = static_cast<std::size_t>(nf_) * (D_ + 1);
    for (std::size_t i = 0; i < cells; ++i) {
      std::size_t t = 0;
      for (int p = 0; p < threads_; ++p) t += hist_[static_cast<std::size_t>(p) * cells + i];
      total_[i] = t;
    }
    // Samples touching each fine band: the work it carries.
    for (std::int32_t b = 0; b <= nf_; ++b) touch_[b] = 0;
    for (std::int32_t first = 0; first < nf_; ++first)
      for (std::int32_t d = 0; d <= D_; ++d) {
        const std::int64_t t =
            static_cast<std::int64_t>(total_[static_cast<std::size_t>(first) * (D_ + 1) + d]);
        touch_[first] += t;
        touch_[first + d + 1 < nf_ ? first + d + 1 : nf_] -= t;
      }
    std::int64_t all = 0;
    for (std::int32_t b = 0; b < nf_; ++b) {
      if (b > 0) touch_[b] += touch_[b - 1];
      all += touch_[b];
    }
    // Runs of fine bands with about equal work, each cut into bands of at
    // most width_ columns.
    std::int32_t bands = 0, b = 0;
    std::int64_t acc = 0;
    for (int t = 0; t < runs_; ++t) {
      const std::int32_t from = b;
      if (t == runs_ - 1) {
        b = nf_;
      } else {
        const std::int64_t goal =
            static_cast<std::int64_t>(share(static_cast<std::size_t>(all), t + 1, runs_));
        while (b < nf_ && acc + touch_[b] / 2 <= goal) acc += touch_[b++];
      }
      group_[t] = bands;
      if (b > from) {
        const std::int32_t span = columnOf(b) - columnOf(from);
        const std::int32_t pieces = (span + width_ - 1) / width_;
        for (std::int32_t i = 0; i < pieces; ++i) {
          const std::int32_t lo = from + static_cast<std::int32_t>(share(b - from, i, pieces));
          const std::int32_t hi = from + static_cast<std::int32_t>(share(b - from, i + 1, pieces));
          if (hi == lo) continue;
          bandLo_[bands] = lo;
          for (std::int32_t f = lo; f < hi; ++f) bandOf_[f] = bands;
          ++bands;
        }
      }
    }
    group_[runs_] = bands;
    bandLo_[bands] = nf_;
    // Exact counts per part and band: a sample goes into band [B0, B1] of
    // fine bands when first <= B1 and first + d >= B0.
    std::size_t at = 0;
    for (std::int32_t band = 0; band < bands; ++band) {
      const std::int32_t B0 = bandLo_[band], B1 = bandLo_[band + 1] - 1;
      start_[band] = at;
      for (int p = 0; p < threads_; ++p) {
        const std::uint32_t *h = hist_ + static_cast<std::size_t>(p) * cells;
        std::size_t n = 0;
        for (std::int32_t first = B0 - D_ > 0 ? B0 - D_ : 0; first <= B1; ++first)
          for (std::int32_t d = B0 - first > 0 ? B0 - first : 0; d <= D_; ++d)
            n += h[static_cast<std::size_t>(first) * (D_ + 1) + d];
        next_[static_cast<std::size_t>(p) * nf_ + band] = at;
        at += n;
      }
    }
    start_[bands] = at;
    return at;
  }

  // Place of the next sample of `part` in band `band`, advanced.
  std::size_t place(int part, std::int32_t band) {
    return next_[static_cast<std::size_t>(part) * nf_ + band]++;
  }
  void bandsOf(std::int32_t c0, std::int32_t &b0, std::int32_t &b1) const {
    std::int32_t first, last;
    fineOf(c0, first, last);
    b0 = bandOf_[first];
    b1 = bandOf_[last];
  }

  // Runs, the bands of run r, each band's columns and samples.
  int runs() const { return runs_; }
  std::int32_t firstBand(int r) const { return group_[r]; }
  std::int32_t columnLo(std::int32_t band) const { return columnOf(bandLo_[band]); }
  std::int32_t columnHi(std::int32_t band) const { return columnOf(bandLo_[band + 1]); }
  std::size_t start(std::int32_t band) const { return start_[band]; }

 private:
  std::int32_t columnOf(std::int32_t fine) const {
    const std::int64_t c = static_cast<std::int64_t>(fine) * fine_;
    return c < cols_ ? static_cast<std::int32_t>(c) : cols_;
  }

  int threads_ = 1, runs_ = 1;
  std::int32_t cols_ = 0, L_ = 1, width_ = 1, fine_ = 1, nf_ = 1, D_ = 0;
  std::uint32_t *hist_ = nullptr;
  std::size_t *total_ = nullptr;
  std::int64_t *touch_ = nullptr;
  std::int32_t *group_ = nullptr, *bandLo_ = nullptr, *bandOf_ = nullptr;
  std::size_t *next_ = nullptr, *start_ = nullptr;
};

template <typename T>
bool runTyped(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
              const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
              double *outIm, WindowKernel<T> kernel, const Sample<T> *known) {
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

  // Widest band: its columns fit the core's cache, and it is no narrower
  // than a window.
  const std::size_t columnBytes = static_cast<std::size_t>(stride) * sizeof(T) * planes;
  std::int32_t width = static_cast<std::int32_t>(
      bandBytes() / columnBytes < static_cast<std::size_t>(cols) ? bandBytes() / columnBytes : cols);
  if (width < L) width = L < cols ? L : cols;

  // Chunks of equal size, none beyond the largest: a short last chunk would
  // cost the threads a whole round of passes in step for little work.
  const std::size_t largest = kChunkPerThread * static_cast<std::size_t>(threads) > kChunk
                                  ? kChunkPerThread * static_cast<std::size_t>(threads)
                                  : kChunk;
  const std::size_t chunks = count > 0 ? (count + largest - 1) / largest : 1;
  const std::size_t chunk = count > 0 ? (count + chunks - 1) / chunks : largest;

  Allocations mem;
  // Both planes in one block, the second starting half a page after a page
  // boundary relative to the first, so that a cell's load in one plane never
  // looks like a recent store to the same cell of the other (the processor
  // compares the low 12 address bits first).
  if (planeSize > (static_cast<std::size_t>(-1) / 4) / sizeof(T)) return false;
  const std::size_t planeRoom = (planeSize * sizeof(T) + 4095) / 4096 * 4096 + 2048;
  // The planes stay warm between calls (common/warm.h).  Each column is
  // zeroed by the thread that spreads the first chunk into it, just before,
  // so that it is in that core's cache; without samples, here.
  gg::warm::Lease planesLease(gg::warm::Slot::spreadPlanes);
  T *re = static_cast<T *>(planesLease.get(planeRoom * planes));
  gg::threads::profile::name("zero");
  if (re != nullptr && count == 0)
    gg::threads::run(threads, [&](int part, int parts) {
      const std::size_t n = planeRoom * planes;
      const std::size_t b = share(n / 64, part, parts) * 64, e = share(n / 64, part + 1, parts) * 64;
      std::memset(reinterpret_cast<unsigned char *>(re) + b, 0, (part + 1 == parts ? n : e) - b);
    });
  T *im = planes == 2 && re != nullptr ? re + planeRoom / sizeof(T) : nullptr;
  T *E = mem.zeroed<T>(static_cast<std::size_t>(Elead) * L);
  double **rows = mem.zeroed<double *>(static_cast<std::size_t>(L));
  T *scratch = mem.zeroed<T>(static_cast<std::size_t>(2 * Elead + slack) * threads);
  BandSplit split;
  if (re == nullptr || E == nullptr || rows == nullptr || scratch == nullptr ||
      !split.init(threads, cols, L, width, mem))
    return false;
  // Per run: whether a thread has taken it in the current chunk, and which.
  std::unique_ptr<std::atomic<unsigned char>[]> claimed(
      new (std::nothrow) std::atomic<unsigned char>[static_cast<std::size_t>(split.runs())]);
  int *owner = mem.zeroed<int>(static_cast<std::size_t>(split.runs()));
  if (claimed == nullptr || owner == nullptr) return false;
  // The samples of one chunk, band by band; grown as a chunk needs, and
  // kept warm between calls.
  Sample<T> *placed = nullptr;
  std::size_t room = 0;
  gg::warm::Lease placedLease(gg::warm::Slot::spreadSamples);

  fillTable(E, Elead, w, tau, rows);
  const Plan<T> plan{re, im, stride, E, Elead, L};

  // Per chunk: count its samples by band, plan the bands, place the samples
  // with their factors, spread them band by band; the next chunk is counted
  // in the same pass as this one is spread.
  auto countChunk = [&](std::size_t k0, std::size_t n, int part, int parts) {
    std::uint32_t *h = split.histogram(part);
    for (std::size_t k = k0 + share(n, part, parts); k < k0 + share(n, part + 1, parts); ++k)
      split.count(h, originColumn(xc[k], N, T{}));
  };
  gg::threads::profile::name("count");
  if (count > 0)
    gg::threads::run(threads, [&](int part, int parts) {
      countChunk(0, count < chunk ? count : chunk, part, parts);
    });
  for (std::size_t k0 = 0; k0 < count; k0 += chunk) {
    const std::size_t n = count - k0 < chunk ? count - k0 : chunk;
    const std::size_t need = split.plan();
    if (need > room) {
      room = need + need / 4;
      placed = room <= static_cast<std::size_t>(-1) / sizeof(Sample<T>)
                   ? static_cast<Sample<T> *>(placedLease.get(room * sizeof(Sample<T>)))
                   : nullptr;
      if (placed == nullptr) return false;
    }
    // Each part's samples, with their factors, into every band they touch.
    gg::threads::profile::name("place");
    gg::threads::run(threads, [&](int part, int parts) {
      for (std::size_t k = k0 + share(n, part, parts); k < k0 + share(n, part + 1, parts); ++k) {
        const double im = dIm != nullptr ? dIm[k] : 0.0;
        Sample<T> s;
        if (known != nullptr) {
          s = known[k];
          s.re = static_cast<T>(dRe[k]);
          s.im = static_cast<T>(im);
        } else {
          s = sampleOf(xr[k], xc[k], dRe[k], im, M, N, w, tau, T{});
        }
        std::int32_t b0, b1;
        split.bandsOf(s.C0, b0, b1);
        for (std::int32_t b = b0; b <= b1; ++b) put(placed + split.place(part, b), s);
      }
      putDone();
    });
    // Every band's samples, run by run as the threads take the runs (each
    // run's columns zeroed by its taker in the first chunk); then the next
    // chunk's counts (the counts are no part of this chunk's plan).
    const std::size_t k1 = k0 + n, n1 = count - k1 < chunk ? count - k1 : chunk;
    gg::threads::profile::name("spread");
    for (int r = 0; r < split.runs(); ++r) claimed[r].store(0, std::memory_order_relaxed);
    gg::threads::run(threads, [&](int part, int parts) {
      T *fa = scratch + static_cast<std::size_t>(2 * Elead + slack) * part;
      // Part q's own runs are an equal share of them, in order.  This part
      // takes its own first, in order; then, from the last one back, those
      // of the parts after it that they have not yet begun.
      const std::size_t runs = static_cast<std::size_t>(split.runs());
      for (int h = 0; h < parts; ++h) {
        const int q = (part + h) % parts;
        const int lo = static_cast<int>(share(runs, q, parts));
        const int hi = static_cast<int>(share(runs, q + 1, parts));
        for (int j = 0; j < hi - lo; ++j) {
          const int r = h == 0 ? lo + j : hi - 1 - j;
          if (claimed[r].exchange(1, std::memory_order_relaxed) != 0) continue;
          owner[r] = part;
          const std::int32_t first = split.firstBand(r), last = split.firstBand(r + 1);
          if (first == last) continue;
          if (k0 == 0) {
            const std::int32_t c0 = split.columnLo(first), c1 = split.columnHi(last - 1);
            const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(stride) * (c1 - c0);
            std::memset(re + c0 * stride, 0, bytes);
            if (im != nullptr) std::memset(im + c0 * stride, 0, bytes);
          }
          for (std::int32_t b = first; b < last; ++b)
            kernel(plan, placed + split.start(b), split.start(b + 1) - split.start(b),
                   split.columnLo(b), split.columnHi(b), fa);
        }
      }
      gg::threads::profile::lap(part, "window");
      if (n1 > 0) countChunk(k1, n1, part, parts);
      gg::threads::profile::lap(part, "count");
    });
  }

  // Folds and extraction times s, interior column by interior column, each
  // by the thread that spread the last chunk into it (its cache holds the
  // column); without samples, in equal shares.
  const double s = tau / kPi;
  const double zero = static_cast<double>(T(0)) * s;
  auto foldOut = [&](std::int32_t c) {
    const std::int32_t d = w + c;
    if (w > 0) foldColumn(re, stride, M, N, w, d);
    scaleOut(outRe + static_cast<std::ptrdiff_t>(c) * M, re + d * stride + w, M, s);
    double *oIm = outIm + static_cast<std::ptrdiff_t>(c) * M;
    if (im != nullptr) {
      if (w > 0) foldColumn(im, stride, M, N, w, d);
      scaleOut(oIm, im + d * stride + w, M, s);
    } else {
      // Real samples leave the imaginary grid all +0.0.
      for (std::int32_t r = 0; r < M; ++r) oIm[r] = zero;
    }
  };
  gg::threads::profile::name("fold");
  gg::threads::run(threads, [&](int part, int parts) {
    if (count == 0) {
      for (std::size_t i = share(N, part, parts); i < share(N, part + 1, parts); ++i)
        foldOut(static_cast<std::int32_t>(i));
      return;
    }
    for (int r = 0; r < split.runs(); ++r) {
      const std::int32_t first = split.firstBand(r), last = split.firstBand(r + 1);
      if (owner[r] != part || first == last) continue;
      const std::int32_t lo = split.columnLo(first) - w, hi = split.columnHi(last - 1) - w;
      for (std::int32_t c = lo > 0 ? lo : 0; c < (hi < N ? hi : N); ++c) foldOut(c);
    }
  });
  return true;
}

}  // namespace

std::size_t factorBytes(std::int32_t K, bool single) {
  const std::size_t n = K > 0 ? static_cast<std::size_t>(K) : 1;
  return n * (single ? sizeof(Sample<float>) : sizeof(Sample<double>));
}

void fillFactors(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
                 const double *xc, double tau, bool single, void *factors) {
  gg::threads::forRange(K, std::int64_t{1} << 15, [&](std::int64_t k0, std::int64_t k1) {
    for (std::int64_t k = k0; k < k1; ++k) {
      if (single)
        static_cast<Sample<float> *>(factors)[k] =
            sampleOf(xr[k], xc[k], 0.0, 0.0, M, N, w, tau, float{});
      else
        static_cast<Sample<double> *>(factors)[k] =
            sampleOf(xr[k], xc[k], 0.0, 0.0, M, N, w, tau, double{});
    }
  });
}

bool run(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
         const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
         double *outIm, WindowKernel<double> kernel, const void *factors) {
  return runTyped<double>(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, kernel,
                          static_cast<const Sample<double> *>(factors));
}

bool run(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
         const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
         double *outIm, WindowKernel<float> kernel, const void *factors) {
  return runTyped<float>(M, N, w, K, xr, xc, tau, dRe, dIm, outRe, outIm, kernel,
                         static_cast<const Sample<float> *>(factors));
}

}  // namespace gg::detail::spreading

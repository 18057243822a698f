// The frame of the dense kernels' vector paths (dense_blocked.h): blocked
// drivers around a unit's tile and row kernels (dense_paths.h).
//
// The products: Z(k, v) = sum over j = 0 .. K-1 of term(k, j, v), the sum
// starting from +0.0 and adding the terms in increasing j, one rounding per
// operation.  term is A(k, j) * R(j, v) (plain product) or
// (f_v * A(k, j)) * R(j, v) (scaled product), as the tile kernel computes
// it.  The driver only decides which outputs are computed together and where
// partial sums wait between j panels: it splits the rows k and the columns v
// into tiles and j into panels that every tile visits in increasing order,
// keeping the partial sums in the output between panels.  j is never padded;
// rows and columns beyond the edges are padded in the packed copies and
// their results discarded.
//
// Every function here is compiled for the baseline instruction set; only
// the kernels reached through the unit's table carry a target attribute.
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/aligned.h"
#include "common/threads.h"
#include "common/warm.h"
#include "dense/dense_blocked.h"

namespace gg::detail::blocked {
namespace {

// One product.  Column v of the output is dst[v] (m contiguous values), its
// right factor column src[v] (K contiguous values), its factor f[v] (scaled
// product; f null for the plain product).  The left factor A has m rows and
// column stride m.
struct Product {
  std::int32_t m = 0, K = 0, n = 0;
  const double *A = nullptr;
  const double *const *src = nullptr;
  double *const *dst = nullptr;
  const double *f = nullptr;
};

// Blocking of the products: j panels of at most kKC terms (a kernel's
// packed slivers of both factors stay in L1), row blocks of at most kMC
// rows (the packed left block stays in L2), column blocks of at most kNC.
constexpr std::int32_t kKC = 256;
constexpr std::int32_t kMC = 192;
constexpr std::int32_t kNC = 2048;
// Blocks per worker thread of a product split over threads.
constexpr int kBlocksPerThread = 3;
// Multiply-adds per thread at least: smaller products stay on one thread.
constexpr std::int64_t kWorkPerThread = std::int64_t(1) << 21;

inline std::int32_t ceilDiv(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>((a + b - 1) / b);
}

// 64-byte aligned doubles on the heap, freed on scope exit; null when
// allocation fails.
class AlignedDoubles {
 public:
  explicit AlignedDoubles(std::size_t doubles) {
    const std::size_t bytes = (doubles * sizeof(double) + 63) / 64 * 64;
    p_ = static_cast<double *>(bytes ? alignedAlloc(bytes, 64) : nullptr);
  }
  ~AlignedDoubles() { alignedFree(p_); }
  AlignedDoubles(const AlignedDoubles &) = delete;
  AlignedDoubles &operator=(const AlignedDoubles &) = delete;
  double *get() const { return p_; }

 private:
  double *p_ = nullptr;
};

// The packing panels of one product: 64-byte aligned, kept warm between
// calls (common/warm.h); null when allocation fails.
class PanelScratch {
 public:
  explicit PanelScratch(std::size_t doubles)
      : p_(static_cast<double *>(lease_.get(doubles * sizeof(double)))) {}
  double *get() const { return p_; }

 private:
  warm::Lease lease_{warm::Slot::densePanels};
  double *p_;
};

// Rows [r0, r1) and columns [c0, c1) of one block of the output.
struct Block {
  std::int32_t r0, r1, c0, c1;
};

// Block `part` of nt: rows (in tiles of mr) and columns (tiles of nr) split
// as a grid tr x tc = nt, chosen to make the largest block smallest and,
// among equal ones, the blocks squarest (least packing).
inline Block blockOf(std::int32_t m, std::int32_t n, std::int32_t mr, std::int32_t nr, int part,
                     int nt) {
  const std::int32_t tilesR = ceilDiv(m, mr), tilesC = ceilDiv(n, nr);
  int bestR = 1;
  std::int64_t bestWork = -1, bestEdge = 0;
  for (int tr = 1; tr <= nt; ++tr) {
    if (nt % tr != 0) continue;
    const int tc = nt / tr;
    const std::int64_t rows = std::int64_t(ceilDiv(tilesR, tr)) * mr;
    const std::int64_t cols = std::int64_t(ceilDiv(tilesC, tc)) * nr;
    const std::int64_t work = rows * cols, edge = rows + cols;
    if (bestWork < 0 || work < bestWork || (work == bestWork && edge < bestEdge)) {
      bestWork = work;
      bestEdge = edge;
      bestR = tr;
    }
  }
  const int tc = nt / bestR, pr = part / tc, pc = part % tc;
  auto split = [](std::int32_t tiles, int parts, int at, std::int32_t unit, std::int32_t size) {
    const std::int64_t e = std::int64_t(tiles) * at / parts * unit;
    return e < size ? static_cast<std::int32_t>(e) : size;
  };
  return {split(tilesR, bestR, pr, mr, m), split(tilesR, bestR, pr + 1, mr, m),
          split(tilesC, tc, pc, nr, n), split(tilesC, tc, pc + 1, nr, n)};
}

// The products of one tile kernel (TileKernel in dense_paths.h).
class Driver {
 public:
  explicit Driver(const TileKernel &k) : MR(k.MR), NR(k.NR), BD(k.BDup), tile_(k.run) {}

  // Scratch doubles one worker needs for the block b.
  std::size_t scratchFor(const Product &p, const Block &b) {
    const std::int32_t kc = p.K < kKC ? p.K : kKC;
    const std::int32_t rows = b.r1 - b.r0 < kMC ? b.r1 - b.r0 : kMC;
    const std::int32_t cols = b.c1 - b.c0 < kNC ? b.c1 - b.c0 : kNC;
    const std::size_t a = std::size_t(ceilDiv(rows, MR)) * MR * kc;
    const std::size_t bp = std::size_t(ceilDiv(cols, NR)) * NR * BD * kc;
    const std::size_t f = std::size_t(ceilDiv(cols, NR)) * NR;
    return a + bp + f + 2 * std::size_t(MR) * NR + 32;
  }

  // Computes the block b of p with the scratch s (scratchFor doubles).
  void block(const Product &p, const Block &b, double *s) {
    if (b.r0 >= b.r1 || b.c0 >= b.c1) return;
    if (p.K == 0) {  // empty sums: +0.0
      for (std::int32_t v = b.c0; v < b.c1; ++v)
        for (std::int32_t k = b.r0; k < b.r1; ++k) p.dst[v][k] = 0.0;
      return;
    }
    const std::int32_t kcMax = p.K < kKC ? p.K : kKC;
    const std::int32_t rowsMax = b.r1 - b.r0 < kMC ? b.r1 - b.r0 : kMC;
    const std::int32_t colsMax = b.c1 - b.c0 < kNC ? b.c1 - b.c0 : kNC;
    double *Ap = s;
    double *Bp = Ap + std::size_t(ceilDiv(rowsMax, MR)) * MR * kcMax;
    double *fp = Bp + std::size_t(ceilDiv(colsMax, NR)) * NR * BD * kcMax;
    double *tile = fp + std::size_t(ceilDiv(colsMax, NR)) * NR;
    tile = reinterpret_cast<double *>((reinterpret_cast<std::uintptr_t>(tile) + 63) & ~std::uintptr_t(63));

    // j panels of (nearly) equal length, at most kKC, in increasing order.
    const std::int32_t panels = ceilDiv(p.K, kKC);
    for (std::int32_t jc = b.c0, nc; jc < b.c1; jc += nc) {
      nc = b.c1 - jc < kNC ? b.c1 - jc : kNC;
      for (std::int32_t q = 0; q < panels; ++q) {
        const std::int32_t pc = static_cast<std::int32_t>(std::int64_t(p.K) * q / panels);
        const std::int32_t kc = static_cast<std::int32_t>(std::int64_t(p.K) * (q + 1) / panels) - pc;
        packRight(p, jc, nc, pc, kc, Bp, fp);
        for (std::int32_t ic = b.r0, mc; ic < b.r1; ic += mc) {
          mc = b.r1 - ic < kMC ? b.r1 - ic : kMC;
          packLeft(p, ic, mc, pc, kc, Ap);
          tiles(p, ic, mc, jc, nc, kc, q == 0, Ap, Bp, fp, tile);
        }
      }
    }
  }

  // Runs the whole product, split over threads.  False (nothing written)
  // when the scratch cannot be had.
  bool run(const Product &p) {
    if (p.m <= 0 || p.n <= 0) return true;
    const std::int64_t work = std::int64_t(p.m) * p.n * (p.K > 0 ? p.K : 1);
    int nt = threads::forWork(work, kWorkPerThread);
    if (nt < 1) nt = 1;
    if (nt == 1) {
      const Block b{0, p.m, 0, p.n};
      PanelScratch s(scratchFor(p, b));
      if (s.get() == nullptr) return false;
      block(p, b, s.get());
      return true;
    }
    // More blocks than workers, taken in turn from a shared counter, so
    // that a worker slowed down (by other processes on its core) holds up
    // little; every block is computed alike whoever takes it.
    const int parts = nt * kBlocksPerThread;
    std::size_t per = 0;
    for (int t = 0; t < parts; ++t) {
      const std::size_t need = scratchFor(p, blockOf(p.m, p.n, MR, NR, t, parts));
      if (need > per) per = need;
    }
    per = (per + 7) / 8 * 8;
    PanelScratch s(per * std::size_t(nt));
    if (s.get() == nullptr) return false;
    double *base = s.get();
    const Product *pp = &p;
    std::atomic<int> next{0};
    std::atomic<int> *counter = &next;
    threads::run(nt, [this, pp, base, per, parts, counter](int part, int) {
      double *mine = base + per * std::size_t(part);
      for (int b = counter->fetch_add(1); b < parts; b = counter->fetch_add(1))
        block(*pp, blockOf(pp->m, pp->n, MR, NR, b, parts), mine);
    });
    return true;
  }

 private:
  const std::int32_t MR, NR, BD;
  const TileKernel::Fn tile_;

  // Left block rows ic .. ic+mc-1, j = pc .. pc+kc-1, as slivers of MR rows:
  // sliver s holds for each j the MR values of rows ic + s*MR + r (rows
  // beyond the product are zero and their results discarded).
  void packLeft(const Product &p, std::int32_t ic, std::int32_t mc, std::int32_t pc,
                       std::int32_t kc, double *Ap) {
    const std::int32_t slivers = ceilDiv(mc, MR);
    for (std::int32_t s = 0; s < slivers; ++s) {
      const std::int32_t r0 = ic + s * MR;
      const std::int32_t rows = mc - s * MR < MR ? mc - s * MR : MR;
      double *d = Ap + std::size_t(s) * MR * kc;
      const double *a = p.A + r0 + std::ptrdiff_t(pc) * p.m;
      if (rows == MR) {
        for (std::int32_t j = 0; j < kc; ++j, d += MR, a += p.m)
          for (std::int32_t r = 0; r < MR; ++r) d[r] = a[r];
      } else {
        for (std::int32_t j = 0; j < kc; ++j, d += MR, a += p.m) {
          std::int32_t r = 0;
          for (; r < rows; ++r) d[r] = a[r];
          for (; r < MR; ++r) d[r] = 0.0;
        }
      }
    }
  }

  // Right panel columns jc .. jc+nc-1, j = pc .. pc+kc-1, as slivers of NR
  // columns: sliver s holds for each j the NR values R(j, jc + s*NR + c),
  // each BD times; fp the NR factors of each sliver.  Columns beyond the
  // product are zero and their results discarded.
  void packRight(const Product &p, std::int32_t jc, std::int32_t nc, std::int32_t pc,
                        std::int32_t kc, double *Bp, double *fp) {
    const std::int32_t slivers = ceilDiv(nc, NR);
    for (std::int32_t s = 0; s < slivers; ++s) {
      const std::int32_t v0 = jc + s * NR;
      const std::int32_t cols = nc - s * NR < NR ? nc - s * NR : NR;
      double *d = Bp + std::size_t(s) * NR * BD * kc;
      for (std::int32_t c = 0; c < NR; ++c) {
        double *dc = d + c * BD;
        if (c < cols) {
          const double *r = p.src[v0 + c] + pc;
          for (std::int32_t j = 0; j < kc; ++j)
            for (std::int32_t e = 0; e < BD; ++e) dc[std::size_t(j) * NR * BD + e] = r[j];
        } else {
          for (std::int32_t j = 0; j < kc; ++j)
            for (std::int32_t e = 0; e < BD; ++e) dc[std::size_t(j) * NR * BD + e] = 0.0;
        }
        fp[s * NR + c] = p.f != nullptr && c < cols ? p.f[v0 + c] : 0.0;
      }
    }
  }

  // Every tile of rows ic .. ic+mc-1 and columns jc .. jc+nc-1 over the
  // panel of kc terms; edge tiles go through a full-size buffer.
  void tiles(const Product &p, std::int32_t ic, std::int32_t mc, std::int32_t jc,
                    std::int32_t nc, std::int32_t kc, bool first, const double *Ap,
                    const double *Bp, const double *fp, double *tile) {
    double *cols[kMaxTileColumns];
    double *tileCols[kMaxTileColumns];
    for (std::int32_t c = 0; c < NR; ++c) tileCols[c] = tile + c * MR;
    for (std::int32_t s = 0; s * NR < nc; ++s) {
      const std::int32_t v0 = jc + s * NR;
      const std::int32_t ncols = nc - s * NR < NR ? nc - s * NR : NR;
      for (std::int32_t c = 0; c < NR; ++c) cols[c] = c < ncols ? p.dst[v0 + c] : nullptr;
      const double *b = Bp + std::size_t(s) * NR * BD * kc;
      const double *f = fp + s * NR;
      for (std::int32_t r = 0; r * MR < mc; ++r) {
        const std::int32_t row = ic + r * MR;
        const std::int32_t nrows = mc - r * MR < MR ? mc - r * MR : MR;
        const double *a = Ap + std::size_t(r) * MR * kc;
        if (nrows == MR && ncols == NR) {
          tile_(kc, a, b, f, cols, row, first);
          continue;
        }
        if (!first)
          for (std::int32_t c = 0; c < ncols; ++c)
            for (std::int32_t k = 0; k < nrows; ++k) tile[c * MR + k] = cols[c][row + k];
        tile_(kc, a, b, f, tileCols, 0, first);
        for (std::int32_t c = 0; c < ncols; ++c)
          for (std::int32_t k = 0; k < nrows; ++k) cols[c][row + k] = tile[c * MR + k];
      }
    }
  }
};

// Column pointers of the products, in one allocation.
class Columns {
 public:
  explicit Columns(std::int32_t n)
      : mem_(n > 0 ? std::malloc(std::size_t(n) * (2 * sizeof(void *) + sizeof(double))) : nullptr) {
    if (mem_ != nullptr) {
      dst = static_cast<double **>(mem_);
      src = static_cast<const double **>(static_cast<void *>(dst + n));
      f = static_cast<double *>(static_cast<void *>(src + n));
    }
  }
  ~Columns() { std::free(mem_); }
  Columns(const Columns &) = delete;
  Columns &operator=(const Columns &) = delete;
  bool ok() const { return mem_ != nullptr; }

  double **dst = nullptr;
  const double **src = nullptr;
  double *f = nullptr;

 private:
  void *mem_;
};

// Sets column `col` of an m-row plane to +0.0.
inline void clearColumn(double *plane, std::int32_t m, std::int32_t col) {
  double *c = plane + std::ptrdiff_t(col) * m;
  for (std::int32_t k = 0; k < m; ++k) c[k] = 0.0;
}

// a * b with a as the first operand of the instruction: when both are NaN
// the result is a's NaN, as in the reference kernels.
inline double mulFirst(double a, double b) {
#if defined(__x86_64__)
  __asm__("mulsd %1, %0" : "+x"(a) : "x"(b));
  return a;
#else
  return a * b;
#endif
}

}  // namespace

// C (mA x L) = A * B(:, 0 .. L-1) through the tile kernel k; false
// (nothing written) when scratch cannot be had.
bool truncatedProduct(const TileKernel &k, std::int32_t mA, std::int32_t mB, std::int32_t L, const double *A,
                      const double *B, double *C) {
  if (L < 1 || mA < 1) return true;
  Columns cols(L);
  if (!cols.ok()) return false;
  for (std::int32_t i = 0; i < L; ++i) {
    cols.dst[i] = C + std::ptrdiff_t(i) * mA;
    cols.src[i] = B + std::ptrdiff_t(i) * mB;
  }
  Product p;
  p.m = mA;
  p.K = mB;
  p.n = L;
  p.A = A;
  p.src = cols.src;
  p.dst = cols.dst;
  return Driver(k).run(p);
}

// X and, unless Yre is null, Y of the paired products through the tile
// kernel k (scaled products).  Each output column is one or two
// columns of the scaled product: X(:, l) with factor w_l over A; Y's real
// plane of column l (even l < L-1, and l = L-1) with Re c_l * w_l over B,
// its imaginary plane (odd l < L-1, and l = L-1) with Im c_l * w_l; the
// other plane of the columns before the last is +0.0.  False (possibly
// with X written) when scratch cannot be had.
bool pairedProducts(const TileKernel &k, std::int32_t mA, std::int32_t mB, std::int32_t mP, std::int32_t L,
                    const double *A, const double *B, const double *P, const double *w,
                    const double *cRe, const double *cIm, double *X, double *Yre, double *Yim) {
  if (L < 1) return true;
  Columns cols(L + 1);
  if (!cols.ok()) return false;
  Product p;
  p.K = mP;
  p.src = cols.src;
  p.dst = cols.dst;
  p.f = cols.f;
  if (mA > 0) {
    for (std::int32_t l = 0; l < L; ++l) {
      cols.dst[l] = X + std::ptrdiff_t(l) * mA;
      cols.src[l] = P + std::ptrdiff_t(l) * mP;
      cols.f[l] = w[l];
    }
    p.m = mA;
    p.n = L;
    p.A = A;
    if (!Driver(k).run(p)) return false;
  }
  if (Yre == nullptr || mB < 1) return true;
  const std::int32_t last = L - 1;
  std::int32_t n = 0;
  for (std::int32_t l = 0; l <= last; ++l) {
    const double *src = P + std::ptrdiff_t(l) * mP;
    const double im = cIm != nullptr ? cIm[l] : 0.0;
    if (l == last || l % 2 == 0) {
      cols.dst[n] = Yre + std::ptrdiff_t(l) * mB;
      cols.src[n] = src;
      cols.f[n++] = mulFirst(cRe[l], w[l]);
    }
    if (l == last || l % 2 == 1) {
      cols.dst[n] = Yim + std::ptrdiff_t(l) * mB;
      cols.src[n] = src;
      cols.f[n++] = mulFirst(im, w[l]);
    }
  }
  p.m = mB;
  p.n = n;
  p.A = B;
  if (!Driver(k).run(p)) return false;
  for (std::int32_t l = 0; l < last; ++l) clearColumn(l % 2 == 0 ? Yim : Yre, mB, l);
  return true;
}

namespace {

// The coefficients of the Legendre recurrence and scaling, three per
// degree l: a_l, b_l (l >= 2) and s_l = sqrt(l + 0.5).
inline void legendreCoefficients(std::int32_t L, double *c) {
  for (std::int32_t l = 0; l < L; ++l) {
    const double d = l;
    double *cl = c + 3 * std::ptrdiff_t(l);
    cl[0] = l >= 2 ? ((d + d) - 1.0) / d : 0.0;
    cl[1] = l >= 2 ? (-(d - 1.0)) / d : 0.0;
    cl[2] = std::sqrt(l + 0.5);
  }
}

// Whether a Legendre table is written with non-temporal stores: when it is
// larger than the caches would keep for its reader, and T is aligned to its
// elements.
constexpr std::int64_t kStreamBytes = std::int64_t(8) << 20;
inline bool streamTable(std::int32_t m, std::int32_t L, const double *T) {
  return std::int64_t(m) * L * 8 > kStreamBytes && (reinterpret_cast<std::uintptr_t>(T) & 7) == 0;
}

// Table elements per thread at least: smaller tables stay on one thread.
constexpr std::int64_t kLegendreWorkPerThread = std::int64_t(1) << 18;

}  // namespace

// T (m x L) of the Legendre table through rows.run(k0, k1, m, L, x, c, T),
// which fills rows k0 .. k1-1 of every column from the coefficients c;
// rows are split over threads in multiples of rows.block.  False
// (nothing written) when scratch cannot be had.
bool legendreTable(const RowsKernel &rows, std::int32_t m, std::int32_t L, const double *x, double *T) {
  if (L < 1 || m < 1) return true;
  AlignedDoubles c(3 * std::size_t(L));
  if (c.get() == nullptr) return false;
  legendreCoefficients(L, c.get());
  const int nt = threads::forWork(std::int64_t(m) * L, kLegendreWorkPerThread);
  const double *coef = c.get();
  const RowsKernel::Fn fill = rows.run;
  const std::int32_t unit = rows.block;
  const bool stream = streamTable(m, L, T);
  threads::run(nt, [=](int part, int n) {
    const std::int64_t blocks = ceilDiv(m, unit);
    const std::int64_t k0 = blocks * part / n * unit;
    const std::int64_t k1 = blocks * (part + 1) / n * unit;
    if (k0 < m)
      fill(static_cast<std::int32_t>(k0), static_cast<std::int32_t>(k1 < m ? k1 : m), m, L, x,
           coef, T, stream);
  });
  return true;
}

}  // namespace gg::detail::blocked

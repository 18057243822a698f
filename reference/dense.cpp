// Reference dense kernels: the literal loops of PairedProducts,
// LegendreTable and TruncatedProduct, accumulating in the output planes.
#include "reference/reference.h"

#include <cmath>
#include <cstddef>

namespace gg::ref {

namespace {

// Offset into a column-major array. The column is widened to ptrdiff_t before the multiplication,
// so tables of more than 2^31 elements do not overflow 32 bits; at(2, 3, 10) is 32.
std::ptrdiff_t at(std::int32_t row, std::int32_t col, std::int32_t rows) {
  return row + static_cast<std::ptrdiff_t>(col) * rows;
}

// Both ends are inclusive: (0, L - 1) clears L columns. With zero rows the bounds coincide and
// nothing is written.
void clearColumns(double *a, std::int32_t rows, std::int32_t first, std::int32_t last) {
  for (std::ptrdiff_t e = at(0, first, rows); e < at(0, last + 1, rows); ++e) a[e] = 0.0;
}

}  // namespace

// Builds X(k, i) = sum over j of w_i A(k, j) P(j, i), and Y likewise from B with the extra factor
// c_i. Before the last column, even columns of Y get only a real part and odd ones only an
// imaginary part; the other plane keeps its cleared zeros. A null Yre means X alone, and then cRe,
// cIm and B are not read. With L = 5, columns 0 to 3 go in pairs and 4 alone; with L = 4, column 3
// is done twice.
void PairedProducts(std::int32_t mA, std::int32_t mB, std::int32_t mP, std::int32_t L,
                    const double *A, const double *B, const double *P, const double *w,
                    const double *cRe, const double *cIm, double *X, double *Yre, double *Yim) {
  if (L < 1) return;
  const bool withY = Yre != nullptr;
  // A null cIm reads as 0.0 but still gets multiplied by the weight, so an infinite weight yields
  // NaN here.
  auto im = [cIm](std::int32_t l) { return cIm != nullptr ? cIm[l] : 0.0; };
  clearColumns(X, mA, 0, L - 1);
  if (withY) {
    clearColumns(Yre, mB, 0, L - 1);
    clearColumns(Yim, mB, 0, L - 1);
  }
  // Pairs (i, i + 1): column i takes Re c_i into the real plane, column
  // i + 1 takes Im c_{i+1} into the imaginary plane.
  for (std::int32_t i = 0; i < L - 1; i += 2) {
    const double w0 = w[i], w1 = w[i + 1];
    const double g0 = withY ? cRe[i] * w0 : 0.0, g1 = withY ? im(i + 1) * w1 : 0.0;
    for (std::int32_t j = 0; j < mP; ++j) {
      const double p0 = P[at(j, i, mP)], p1 = P[at(j, i + 1, mP)];
      const double *a = A + at(0, j, mA);
      double *x0 = X + at(0, i, mA), *x1 = X + at(0, i + 1, mA);
      for (std::int32_t k = 0; k < mA; ++k) {
        // The grouping is part of the result: forming w0 * p0 first could round differently and
        // break bit equality.
        x0[k] += (w0 * a[k]) * p0;
        x1[k] += (w1 * a[k]) * p1;
      }
      if (!withY) continue;
      const double *b = B + at(0, j, mB);
      double *y0 = Yre + at(0, i, mB), *y1 = Yim + at(0, i + 1, mB);
      for (std::int32_t k = 0; k < mB; ++k) {
        y0[k] += (g0 * b[k]) * p0;
        y1[k] += (g1 * b[k]) * p1;
      }
    }
  }
  // The last column takes the whole c_n; for even L it was the second of
  // the final pair and is recomputed from zero.
  const std::int32_t n = L - 1;
  clearColumns(X, mA, n, n);
  if (withY) {
    clearColumns(Yre, mB, n, n);
    clearColumns(Yim, mB, n, n);
  }
  const double wn = w[n];
  const double gRe = withY ? cRe[n] * wn : 0.0, gIm = withY ? im(n) * wn : 0.0;
  for (std::int32_t j = 0; j < mP; ++j) {
    const double p = P[at(j, n, mP)];
    const double *a = A + at(0, j, mA);
    double *x = X + at(0, n, mA);
    for (std::int32_t k = 0; k < mA; ++k) x[k] += (wn * a[k]) * p;
    if (!withY) continue;
    const double *b = B + at(0, j, mB);
    double *yr = Yre + at(0, n, mB), *yi = Yim + at(0, n, mB);
    for (std::int32_t k = 0; k < mB; ++k) {
      yr[k] += (gRe * b[k]) * p;
      yi[k] += (gIm * b[k]) * p;
    }
  }
}

// Column l holds sqrt(l + 1/2) times the Legendre polynomial of degree l. For l = 2, a = 1.5 and b
// = -0.5, so x = 0.5 gives -0.5 + 0.75 * 0.5 = -0.125 before scaling.
void LegendreTable(std::int32_t m, std::int32_t L, const double *x, double *T) {
  for (std::int32_t l = 0; l < L; ++l) {
    double *t = T + at(0, l, m);
    if (l == 0) {
      for (std::int32_t k = 0; k < m; ++k) t[k] = 1.0;
    } else if (l == 1) {
      for (std::int32_t k = 0; k < m; ++k) t[k] = x[k];
    } else {
      const double d = l;
      const double a = ((d + d) - 1.0) / d, b = (-(d - 1.0)) / d;
      const double *t2 = T + at(0, l - 2, m), *t1 = T + at(0, l - 1, m);
      for (std::int32_t k = 0; k < m; ++k) t[k] = b * t2[k] + (a * x[k]) * t1[k];
    }
  }
  // Scaling waits for a second pass because the recurrence reads the two previous columns
  // unscaled.
  for (std::int32_t l = 0; l < L; ++l) {
    const double s = std::sqrt(l + 0.5);
    double *t = T + at(0, l, m);
    for (std::int32_t k = 0; k < m; ++k) t[k] = s * t[k];
  }
}

void TruncatedProduct(std::int32_t mA, std::int32_t mB, std::int32_t L, const double *A,
                      const double *B, double *C) {
  if (L < 1) return;
  clearColumns(C, mA, 0, L - 1);
  for (std::int32_t i = 0; i < L; ++i) {
    double *c = C + at(0, i, mA);
    for (std::int32_t j = 0; j < mB; ++j) {
      const double b = B[at(j, i, mB)];
      const double *a = A + at(0, j, mA);
      // A zero b is not skipped: zero times an infinity or NaN in A must still reach C as NaN.
      for (std::int32_t k = 0; k < mA; ++k) c[k] += a[k] * b;
    }
  }
}

}  // namespace gg::ref

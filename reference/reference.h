// The reference kernels: the literal, scalar form of every compute kernel,
// operation for operation and in the documented loop order.  They define
// the results bit for bit.  Every fast path (adjoint/, forward/, dense/)
// must reproduce them exactly; the modules ship them as the `scalar` path
// and the test programs compare every other path with them.
//
// Each reference kernel has the contract of the dispatching kernel of the
// same name (adjoint/spread.h, forward/interp.h, dense/dense_kernels.h).
#pragma once

#include <cstdint>

namespace gg::ref {

bool Uproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *dRe, const double *dIm, double *outRe,
           double *outIm);
bool Uproj_single_prec(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                       const double *xr, const double *xc, double tau, const double *dRe,
                       const double *dIm, double *outRe, double *outIm);

bool Vproj(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K, const double *xr,
           const double *xc, double tau, const double *gRe, const double *gIm, double *tRe,
           double *tIm);
bool Vproj_single_precision(std::int32_t M, std::int32_t N, std::int32_t w, std::int32_t K,
                            const double *xr, const double *xc, double tau, const double *gRe,
                            const double *gIm, double *tRe, double *tIm);

void PairedProducts(std::int32_t mA, std::int32_t mB, std::int32_t mP, std::int32_t L,
                    const double *A, const double *B, const double *P, const double *w,
                    const double *cRe, const double *cIm, double *X, double *Yre, double *Yim);
void LegendreTable(std::int32_t m, std::int32_t L, const double *x, double *T);
void TruncatedProduct(std::int32_t mA, std::int32_t mB, std::int32_t L, const double *A,
                      const double *B, double *C);

}  // namespace gg::ref

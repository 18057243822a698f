// The stand-in host's own discrete Fourier transform, for builds without
// FFTW (Windows): plain mixed-radix Cooley-Tukey for any size.  It agrees
// with FFTW to rounding, not to the bit, so the transforms' whole-call bits
// differ between the two hosts.
#pragma once

#include <cstddef>

namespace standin {

// The 2-D DFT of the column-major m x n array (re, im) into (outRe, outIm):
// exp(-2*pi*i...) forward, exp(+2*pi*i...) scaled by 1/(m*n) when `inverse`.
// `im` may be null (a real input); the outputs must not overlap the inputs.
void ownFft2(std::size_t m, std::size_t n, const double *re, const double *im, double *outRe,
             double *outIm, bool inverse);

}  // namespace standin

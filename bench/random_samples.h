// Samples for the kernel benchmarks: K points uniform over one period of
// an n x n array, reduced as the adjoint transform reduces them (xr along
// the rows, xc along the columns), with values uniform in [-0.5, 0.5),
// all drawn from g in that order.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "common/gridding.h"

struct RandomSamples {
  std::vector<double> xr, xc, re, im;
};

inline RandomSamples randomSamples(std::mt19937_64 &g, std::int32_t K, std::int32_t n) {
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  RandomSamples s{std::vector<double>(K), std::vector<double>(K), std::vector<double>(K),
                  std::vector<double>(K)};
  for (std::int32_t k = 0; k < K; ++k) {
    s.xr[k] = gg::reduceAdjoint(u(g) * n, n);
    s.xc[k] = gg::reduceAdjoint(u(g) * n, n);
    s.re[k] = u(g);
    s.im[k] = u(g);
  }
  return s;
}

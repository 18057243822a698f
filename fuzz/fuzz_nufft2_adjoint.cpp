// F = nufft2_adjoint(xi1, xi2, data, N1, N2 [, tol]) on decoded arguments,
// some with a host whose host functions misbehave or whose allocations fail.
// A successful call must give a complex N2 x N1 array; when the data are
// finite and moderate its values are finite (within float range on the
// single-precision path), and at accurate tolerances close to the exact sum.

#include "fuzz_transform.h"

using namespace ggfuzz;

namespace {

Call decode(Source &s) {
  Call call;
  call.entry = "nufft2_adjoint";
  call.names = {"Input format: [xi1, xi2, data, N1, N2]", "Inconsistent size of positions and data",
                "xi1", "xi2", "data", "N1", "N2", "tol", "out of memory"};
  call.host.dropZeroImaginary = s.below(4) == 1;
  const int nrhs = pickCount(s, {5, 6});
  call.nlhs = pickNlhs(s);
  const std::size_t K = s.below(65);

  Arg n1 = makeScalar(s, Role::Size), n2 = makeScalar(s, Role::Size);
  const double p1 = n1.count() > 0 && n1.scalar() >= 1 && n1.scalar() <= 64 ? std::trunc(n1.scalar()) : 8;
  const double p2 = n2.count() > 0 && n2.scalar() >= 1 && n2.scalar() <= 64 ? std::trunc(n2.scalar()) : 8;
  auto positions = [&](double period) {
    const Shape shape = pickShape(s, nearCount(s, K));
    return makeArray(s, Role::Position, shape.m, shape.n, 16, period);
  };
  Arg xi1 = positions(p1);
  Arg xi2 = positions(p2);
  const Shape shapeD = pickShape(s, nearCount(s, K));
  Arg data = makeArray(s, Role::Sample, shapeD.m, shapeD.n, 2);
  call.args = {xi1, xi2, data, n1, n2, makeScalar(s, Role::Tolerance)};
  while (static_cast<int>(call.args.size()) < nrhs) call.args.push_back(makeAny(s));
  call.args.resize(nrhs);
  pickHostFault(s, call, {{"fftshift", 1}, {"ifft2", 1}, {"fftshift", 2}});
  return call;
}

// Columns of the samples: C for K x C data with C != 1 (no data for no
// points, 0 x 0, is one column), else 1.
std::size_t columnsOf(const Call &call) {
  const Arg &xi1 = call.args[0], &data = call.args[2];
  const std::size_t K = xi1.count();
  return data.m == K && data.n != 1 && !(K == 0 && data.n == 0) ? data.n : 1;
}

struct Plan {
  double n1 = 0, n2 = 0;
  Tolerance tol;
};

// The verdict: which argument faults make an error obligatory.
Plan judge(Call &call) {
  Plan plan;
  judgeOutputs(call, 1);
  if (call.args.size() < 5) {
    call.mustFail("fewer than 5 arguments");
    return plan;
  }
  judgeArgumentCount(call, 6);
  const Arg &xi1 = call.args[0], &xi2 = call.args[1], &data = call.args[2];
  // K x C data (C > 1) is a batch of C columns.
  if (xi1.count() != xi2.count() || (xi2.count() != data.count() && columnsOf(call) == 1))
    call.mustFail("element counts differ");
  judgePlanes(call, xi1, "xi1", false);
  judgePlanes(call, xi2, "xi2", false);
  judgePlanes(call, data, "data", true);
  plan.n1 = judgeSize(call, call.args[3], "N1");
  plan.n2 = judgeSize(call, call.args[4], "N2");
  plan.tol = judgeTolerance(call, 5);
  judgeCoordinates(call, xi1, "xi1");
  judgeCoordinates(call, xi2, "xi2");
  // K x 0 samples make no page, and no host call.
  call.judgeHostFault(roadMeetsHostFault(call) && columnsOf(call) > 0);
  return plan;
}

// F(r, c) = 1/(N1 N2) sum_k d_k exp(+2 pi i (j xi2_k / N2 + i xi1_k / N1)),
// j = r - floor(N2/2), i = c - floor(N1/2), with the bound of each element.
void checkValues(const Call &call, const Plan &plan, const mxArray *F, double eps, long double absolute) {
  const Arg &xi1 = call.args[0], &xi2 = call.args[1], &data = call.args[2];
  const int N1 = static_cast<int>(plan.n1), N2 = static_cast<int>(plan.n2);
  const std::size_t K = xi1.count(), C = columnsOf(call);
  std::vector<long double> x1(K), x2(K);
  for (std::size_t k = 0; k < K; ++k) {
    x1[k] = exactResidue(xi1.re[k], plan.n1);
    x2[k] = exactResidue(xi2.re[k], plan.n2);
  }
  const std::size_t cells = static_cast<std::size_t>(N1) * N2;
  std::vector<long double> re(cells * C), im(cells * C), bound(cells * C);
  for (std::size_t page = 0; page < C; ++page) {
    auto d = [&](std::size_t k) {
      const std::size_t at = page * K + k;
      return cplx(data.re[at], data.complex ? data.im[at] : 0.0);
    };
    long double scale = 0;
    for (std::size_t k = 0; k < K; ++k) scale += std::abs(d(k));
    scale /= static_cast<long double>(N1) * N2;
    for (int c = 0; c < N1; ++c)
      for (int r = 0; r < N2; ++r) {
        cplx sum = 0;
        for (std::size_t k = 0; k < K; ++k)
          sum += d(k) * phase(+1, r - N2 / 2, x2[k], plan.n2, c - N1 / 2, x1[k], plan.n1);
        sum /= static_cast<long double>(N1) * N2;
        const std::size_t at = page * cells + r + static_cast<std::size_t>(c) * N2;
        re[at] = sum.real();
        im[at] = sum.imag();
        bound[at] = 1e3L * eps * scale + absolute;
      }
  }
  requireClose(call, F, "F", re, im, bound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  Source s(bytes, size);
  Call call = decode(s);
  const Plan plan = judge(call);
  run(gg_entry_nufft2_adjoint, call, [&](const Outputs &out) {
    // A batch of C columns gives N2 x N1 x C: N1 * C columns to the host.
    checkTransformOutput(call, plan, out, "F", static_cast<std::size_t>(plan.n2), static_cast<std::size_t>(plan.n1) * columnsOf(call), static_cast<double>(call.args[2].count()),
                         [&](double eps, long double absolute) {
                           checkValues(call, plan, out.slot[0], eps, absolute);
                         });
  });
  return 0;
}

// t = nufft2_forward(xi1, xi2, data [, tol]) on decoded arguments, some
// with a host whose "sort" returns a faulty order, whose host functions
// misbehave or whose allocations fail.  A successful call must
// give a complex K x 1 column; when the data are finite and moderate its
// values are finite (within float range on the single-precision path), and
// at accurate tolerances close to the exact sum.

#include "fuzz_transform.h"

using namespace ggfuzz;

namespace {

Call decode(Source &s) {
  Call call;
  call.entry = "nufft2_forward";
  call.names = {"Input format: [xi1, xi2, data]", "Inconsistent size of positions and data",
                "xi1", "xi2", "data", "tol", "sort", "out of memory"};
  call.host.dropZeroImaginary = s.below(4) == 1;
  const unsigned fault = s.byte();
  if (fault >= 240) {
    static const char *faults[] = {"duplicate", "range", "short", "fraction"};
    call.host.sortFault = faults[fault % 4];
  }
  const int nrhs = pickCount(s, {3, 4});
  call.nlhs = pickNlhs(s);
  const std::size_t K = s.below(65);

  std::size_t rows = pickDim(s), cols = pickDim(s);
  maybeHuge(s, rows, cols);
  Arg data = makeArray(s, Role::Sample, rows, cols, 2);
  const double p1 = cols >= 1 && cols <= 64 ? cols : 8, p2 = rows >= 1 && rows <= 64 ? rows : 8;
  Shape shape = pickShape(s, K);
  Arg xi1 = makeArray(s, Role::Position, shape.m, shape.n, 16, p1);
  shape = pickShape(s, nearCount(s, K));
  Arg xi2 = makeArray(s, Role::Position, shape.m, shape.n, 16, p2);
  call.args = {xi1, xi2, data, makeScalar(s, Role::Tolerance)};
  while (static_cast<int>(call.args.size()) < nrhs) call.args.push_back(makeAny(s));
  call.args.resize(nrhs);
  pickHostFault(s, call, {{"sort", 1}, {"fftshift", 1}, {"fft2", 1}, {"fftshift", 2}});
  return call;
}

struct Plan {
  double n1 = 0, n2 = 0;
  std::size_t K = 0;
  Tolerance tol;
};

Plan judge(Call &call) {
  Plan plan;
  judgeOutputs(call, 1);
  if (call.args.size() < 3) {
    call.mustFail("fewer than 3 arguments");
    return plan;
  }
  judgeArgumentCount(call, 4);
  const Arg &xi1 = call.args[0], &xi2 = call.args[1], &data = call.args[2];
  plan.K = xi1.count();
  plan.n1 = static_cast<double>(data.n);
  plan.n2 = static_cast<double>(data.m);
  if (xi1.count() != xi2.count()) call.mustFail("element counts of xi1 and xi2 differ");
  judgePlanes(call, xi1, "xi1", false);
  judgePlanes(call, xi2, "xi2", false);
  judgePlanes(call, data, "data", true);
  if (data.m > 2147483647u || data.n > 2147483647u) call.mustFail("data size beyond 2^31 - 1");
  plan.tol = judgeTolerance(call, 3);
  judgeCoordinates(call, xi1, "xi1");
  judgeCoordinates(call, xi2, "xi2");
  if (data.count() == 0 && plan.K > 0) call.mustFail("empty data with points");
  const std::optional<std::string> &fault = call.host.sortFault;
  if (fault && roadCalls("sort") && plan.K > (*fault == "duplicate" ? 1u : 0u))
    call.mustFail("faulty sort");
  call.judgeHostFault(data.count() > 0 && roadMeetsHostFault(call));
  return plan;
}

// t_k = sum_{r,c} f(r, c) exp(-2 pi i (j xi2_k / N2 + i xi1_k / N1)),
// j = r - floor(N2/2), i = c - floor(N1/2).
void checkValues(const Call &call, const Plan &plan, const mxArray *t, double eps, long double absolute) {
  const Arg &xi1 = call.args[0], &xi2 = call.args[1], &data = call.args[2];
  const int N1 = static_cast<int>(plan.n1), N2 = static_cast<int>(plan.n2);
  long double scale = 0;
  for (std::size_t e = 0; e < data.count(); ++e)
    scale += std::abs(cplx(data.re[e], data.complex ? data.im[e] : 0.0));
  std::vector<long double> re(plan.K), im(plan.K), bound(plan.K, 1e3L * eps * scale + absolute);
  for (std::size_t k = 0; k < plan.K; ++k) {
    const long double x1 = exactResidue(xi1.re[k], plan.n1), x2 = exactResidue(xi2.re[k], plan.n2);
    cplx sum = 0;
    for (int c = 0; c < N1; ++c)
      for (int r = 0; r < N2; ++r) {
        const std::size_t e = r + static_cast<std::size_t>(c) * N2;
        sum += cplx(data.re[e], data.complex ? data.im[e] : 0.0) *
               phase(-1, r - N2 / 2, x2, plan.n2, c - N1 / 2, x1, plan.n1);
      }
    re[k] = sum.real();
    im[k] = sum.imag();
  }
  requireClose(call, t, "t", re, im, bound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size) {
  Source s(bytes, size);
  Call call = decode(s);
  const Plan plan = judge(call);
  run(gg_entry_nufft2_forward, call, [&](const Outputs &out) {
    checkTransformOutput(call, plan, out, "t", plan.K, 1, static_cast<double>(plan.K),
                         [&](double eps, long double absolute) {
                           checkValues(call, plan, out.slot[0], eps, absolute);
                         });
  });
  return 0;
}

// Workers run with the caller's floating-point control: a rounding mode or
// flush-to-zero set by the caller (MXCSR on x86-64, FPCR on aarch64) holds
// on every thread of threads::run, including pooled threads that an earlier
// call started under the default control.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <vector>

#include "bits.h"
#include "common/threads.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace {

#if defined(GAUSSGRID_OPENMP)
// Flush-to-zero of results on the calling thread.
void setFlushToZero(bool on) {
#if defined(__x86_64__) || defined(_M_X64)
  _MM_SET_FLUSH_ZERO_MODE(on ? _MM_FLUSH_ZERO_ON : _MM_FLUSH_ZERO_OFF);
#elif defined(__aarch64__) && defined(__GNUC__)
  std::uint64_t fpcr;
  __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
  const std::uint64_t fz = std::uint64_t(1) << 24;
  fpcr = on ? (fpcr | fz) : (fpcr & ~fz);
  __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
#else
  (void)on;
#endif
}

// What a thread computes: a sum that rounds differently upward, downward
// and to nearest, and a product whose exact value is subnormal (zero under
// flush-to-zero).  Computed values, not fegetround(): on x86-64 that reads
// the x87 control word, which the kernels' arithmetic never uses.
struct Seen {
  std::uint64_t sum, product;
};

Seen observe() {
  volatile double one = 1.0, small = 1e-30, a = 1e-300, b = -1e-10;
  return {ggbits::bitsOf(one + small), ggbits::bitsOf(a * b)};
}

struct Control {
  const char *name;
  int rounding;
  bool flushToZero;
};

TEST(FpControl, WorkersRunWithTheCallersRoundingAndFlushToZero) {
  constexpr int kParts = 4;
  // Start the pool under the default control.
  gg::threads::run(kParts, [](int, int) { observe(); });
  const Seen plain = observe();

  const Control controls[] = {{"upward", FE_UPWARD, false},
                              {"downward", FE_DOWNWARD, false},
                              {"flush to zero", FE_TONEAREST, true},
                              {"toward zero, flush to zero", FE_TOWARDZERO, true}};
  for (const Control &c : controls) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::fesetround(c.rounding), 0);
    setFlushToZero(c.flushToZero);
    const Seen caller = observe();
    std::vector<Seen> seen(kParts);
    gg::threads::run(kParts, [&](int part, int) { seen[part] = observe(); });
    setFlushToZero(false);
    std::fesetround(FE_TONEAREST);

    // The control did change what the caller computes.
    EXPECT_TRUE(caller.sum != plain.sum || caller.product != plain.product);
    for (int part = 0; part < kParts; ++part) {
      SCOPED_TRACE(part);
      EXPECT_EQ(seen[part].sum, caller.sum);
      EXPECT_EQ(seen[part].product, caller.product);
    }
  }
  EXPECT_EQ(observe().sum, plain.sum);
}
#else
TEST(FpControl, WorkersRunWithTheCallersRoundingAndFlushToZero) {
  GTEST_SKIP() << "a build without threads runs every part on the calling thread";
}
#endif

}  // namespace

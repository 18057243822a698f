#include "common/simd.h"

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace gg::simd {
namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Register state the OS saves on a context switch (XCR0), or 0 when the OS
// has not enabled XSAVE.
unsigned long long savedState() {
  unsigned int a, b, c, d;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0) return 0;
  unsigned int lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (static_cast<unsigned long long>(hi) << 32) | lo;
}

// XCR0 bits: SSE (1) and AVX (2) state; AVX-512 opmask (5), upper halves
// of ZMM0-15 (6) and ZMM16-31 (7).
constexpr unsigned long long kYmmState = 0x6, kZmmState = 0xE6;
#endif

bool cpuHas(Path p) {
  switch (p) {
    case Path::scalar: return true;
#if defined(__x86_64__) && defined(__GNUC__)
    case Path::sse2: return true;
    case Path::avx2:
      return __builtin_cpu_supports("avx2") && (savedState() & kYmmState) == kYmmState;
    case Path::avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
             (savedState() & kZmmState) == kZmmState;
#endif
#if defined(__aarch64__)
    case Path::neon: return true;
#endif
    default: return false;
  }
}

}  // namespace

const char *name(Path p) {
  switch (p) {
    case Path::scalar: return "scalar";
    case Path::sse2: return "sse2";
    case Path::avx2: return "avx2";
    case Path::avx512: return "avx512";
    case Path::neon: return "neon";
  }
  return "scalar";
}

bool supported(Path p) {
  static const bool has[] = {cpuHas(Path::scalar), cpuHas(Path::sse2), cpuHas(Path::avx2),
                             cpuHas(Path::avx512), cpuHas(Path::neon)};
  const int i = static_cast<int>(p);
  return i >= 0 && i < static_cast<int>(sizeof has / sizeof has[0]) && has[i];
}

// Order of preference per family, from side-by-side timings of every unit
// (bench/bench_kernels.cpp): AVX-512 pays for the dense tiles, whose
// loads are whole vectors, but not for interpolation, where every lane
// loads its own window row.
Path preferred(Family f) {
  static const Path spread[] = {Path::avx2, Path::avx512, Path::sse2, Path::neon};
  static const Path interp[] = {Path::avx2, Path::avx512, Path::sse2, Path::neon};
  static const Path dense[] = {Path::avx512, Path::avx2, Path::sse2, Path::neon};
  const Path *order = f == Family::dense ? dense : f == Family::interp ? interp : spread;
  for (int i = 0; i < 4; ++i)
    if (supported(order[i])) return order[i];
  return Path::scalar;
}

Path choose(const char *text, Family f) {
  if (text != nullptr)
    for (Path p : kAllPaths)
      if (std::strcmp(text, name(p)) == 0 && supported(p)) return p;
  return preferred(f);
}

Path active(Family f) {
  static const char *const forced = std::getenv("GAUSSGRID_SIMD");
  static const Path paths[] = {choose(forced, Family::spread), choose(forced, Family::interp),
                               choose(forced, Family::dense)};
  return paths[static_cast<int>(f)];
}

}  // namespace gg::simd

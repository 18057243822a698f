// The vector units: the one list from which the dispatch is made.  Each row
// of GG_UNITS is one unit, in the order of its Path value (scalar, the
// reference kernels, is 0 and no row):
//
//   X(arg, id, Name, arch)
//     id    the unit's Path enumerator, its name in GAUSSGRID_SIMD and in
//           every report, and the suffix of its per-unit files
//           (<family>_<id>.cpp) and lane header (simd/lanes_<id>.h);
//     Name  the suffix of its per-unit tables (kSpread<Name>, kInterp<Name>,
//           kDense<Name>) and of its lane types (<Name>F64, <Name>F32);
//     arch  the architecture that compiles it (x86_64 or aarch64), as
//           cmake/modules.txt marks its per-unit files.
//
// `arg` is passed through to X unchanged.  Adding a unit: a row here, its
// lane header, its three per-unit files and their lines in cmake/modules.txt,
// its CPU check (common/dispatch.cpp: has<Name>()), and its place in the
// orders of the choice table below.  CMake and tests/check_kernels.sh read
// the rows of this list; keep each on one line.
#pragma once

#define GG_UNITS(X, arg)          \
  X(arg, sse2, Sse2, x86_64)      \
  X(arg, avx2, Avx2, x86_64)      \
  X(arg, avx512, Avx512, x86_64)  \
  X(arg, neon, Neon, aarch64)

// GG_ON_<arch>(yes, no): `yes` where this compiler targets <arch>, else
// `no` (whose tokens alone are then compiled).
#if defined(__x86_64__)
#define GG_ON_x86_64(yes, no) yes
#define GG_ON_aarch64(yes, no) no
#elif defined(__aarch64__)
#define GG_ON_x86_64(yes, no) no
#define GG_ON_aarch64(yes, no) yes
#else
#define GG_ON_x86_64(yes, no) no
#define GG_ON_aarch64(yes, no) no
#endif

namespace gg::simd {

#define GG_UNIT_ENUMERATOR(arg, id, Name, arch) id,
enum class Path { scalar = 0, GG_UNITS(GG_UNIT_ENUMERATOR, ~) };
#undef GG_UNIT_ENUMERATOR

#define GG_UNIT_PATH(arg, id, Name, arch) Path::id,
constexpr Path kAllPaths[] = {Path::scalar, GG_UNITS(GG_UNIT_PATH, ~)};
#undef GG_UNIT_PATH

constexpr int kPathCount = static_cast<int>(sizeof kAllPaths / sizeof kAllPaths[0]);

#define GG_UNIT_NAME(arg, id, Name, arch) #id,
constexpr const char *kPathNames[] = {"scalar", GG_UNITS(GG_UNIT_NAME, ~)};
#undef GG_UNIT_NAME

// The kernel families, each dispatched on its own.
enum class Family { spread, interp, dense };
constexpr int kFamilyCount = 3;
constexpr const char *kFamilyNames[] = {"spread", "interp", "dense"};

// The unit each family prefers on a kind of CPU: every unit gives the same
// bits, so the choice is speed alone, and it differs between CPUs.  The
// first row whose vendor (the CPU's identification string, "" for any) and
// lowest family number (0 for any) fit the CPU gives each family its order
// of preference; the family takes the first unit of its order that the CPU
// supports (scalar when none).  Each row says what its order rests on.
struct UnitChoice {
  const char *vendor;
  int minFamily;
  Path order[kFamilyCount][4];        // per Family, best first
  const char *basis[kFamilyCount];    // what each order rests on
};

constexpr UnitChoice kUnitChoices[] = {
    // Kernels side by side on one thread, two interleaved runs of
    // bench/bench_kernels on an AMD EPYC of family 1Ah (w = 12, double).
    // The Legendre rows take 0.70 of avx2's time on avx512 while the table
    // stays in cache, but 1.4 to 1.9 times avx2's when a 100000 x 200
    // table is streamed to memory; they share the dense family, whose
    // tiles decide.
    {"AuthenticAMD", 0x1A,
     {{Path::avx512, Path::avx2, Path::sse2, Path::scalar},
      {Path::avx512, Path::avx2, Path::sse2, Path::scalar},
      {Path::avx512, Path::avx2, Path::sse2, Path::scalar}},
     {"avx512 took 0.88 of avx2's time on an AMD EPYC of family 1Ah",
      "avx512 took 0.80 of avx2's time on an AMD EPYC of family 1Ah",
      "avx512 took 0.55 of avx2's time for the tiles on an AMD EPYC of family 1Ah"}},
    // Intel Xeon @ 2.60GHz (docs/benchmarks.md): avx512 took 1.17 of avx2's
    // time for spreading and 1.02 for interpolation, where every lane loads
    // its own window row; it pays for the dense tiles (0.62), whose loads
    // are whole vectors.
    {"GenuineIntel", 0,
     {{Path::avx2, Path::avx512, Path::sse2, Path::scalar},
      {Path::avx2, Path::avx512, Path::sse2, Path::scalar},
      {Path::avx512, Path::avx2, Path::sse2, Path::scalar}},
     {"avx512 took 1.17 of avx2's time on an Intel Xeon",
      "avx512 took 1.02 of avx2's time on an Intel Xeon",
      "avx512 took 0.62 of avx2's time for the tiles on an Intel Xeon"}},
    // Any other CPU (no figures of its own): the Intel orders on x86-64;
    // neon, the one unit, on aarch64.
    {"", 0,
     {{Path::avx2, Path::avx512, Path::sse2, Path::neon},
      {Path::avx2, Path::avx512, Path::sse2, Path::neon},
      {Path::avx512, Path::avx2, Path::sse2, Path::neon}},
     {"no figures for this kind of CPU: the general order",
      "no figures for this kind of CPU: the general order",
      "no figures for this kind of CPU: the general order"}},
};

}  // namespace gg::simd

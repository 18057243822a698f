// Choice of the vector unit.  Every kernel with fast paths has one
// implementation per path, all computing the same bits; the path is chosen
// once per process from what the CPU offers, or forced with the environment
// variable GAUSSGRID_SIMD=scalar|sse2|avx2 (a path the CPU lacks falls back
// to the best one it has).  `scalar` is the reference kernels themselves.
#pragma once

namespace gg::simd {

enum class Path { scalar = 0, sse2 = 1, avx2 = 2 };
constexpr Path kAllPaths[] = {Path::scalar, Path::sse2, Path::avx2};

const char *name(Path p);

// Whether this CPU can run path p (scalar and sse2 always: the x86-64
// baseline; avx2 by the CPU's feature flags).
bool supported(Path p);

// The path named by `text` ("scalar", "sse2", "avx2"), capped at what the CPU
// supports; null, empty or an unknown name gives the best supported path.
Path choose(const char *text);

// The path of this process: choose(getenv("GAUSSGRID_SIMD")), made once.
Path active();

// The value of GAUSSGRID_SIMD when it is set, not empty and names no path
// (so that active() ignored it), else null; for the entries to report.
const char *unknownRequest();

// The names choose() accepts, as "scalar, sse2, avx2".
const char *acceptedNames();

}  // namespace gg::simd

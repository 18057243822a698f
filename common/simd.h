// Choice of the vector unit.  Every kernel family with fast paths has one
// implementation per unit, all computing the same bits; the path of each
// family is chosen once per process from what the CPU offers (the unit
// measured fastest for that family on CPUs that have it), or forced for
// every family with the environment variable
// GAUSSGRID_SIMD=scalar|sse2|avx2|avx512|neon (a path the CPU lacks falls
// back to the family's default).  `scalar` is the reference kernels
// themselves.
#pragma once

namespace gg::simd {

enum class Path { scalar = 0, sse2 = 1, avx2 = 2, avx512 = 3, neon = 4 };
constexpr Path kAllPaths[] = {Path::scalar, Path::sse2, Path::avx2, Path::avx512, Path::neon};

// The kernel families, each dispatched on its own.
enum class Family { spread, interp, dense };

const char *name(Path p);

// Whether this CPU (and its OS) can run path p: scalar always; sse2 on every
// x86-64 CPU; avx2 and avx512 by the CPU's feature flags and the register
// state the OS saves (XGETBV); neon on every aarch64 CPU.
bool supported(Path p);

// The default path of family f on this CPU.
Path preferred(Family f);

// The path named by `text`, when the CPU supports it; otherwise (null,
// empty, an unknown or unsupported name) preferred(f).
Path choose(const char *text, Family f);

// The path of family f in this process: choose(getenv("GAUSSGRID_SIMD"), f),
// made once.
Path active(Family f);

// A family's kernel tables, one per vector unit; null where this
// architecture compiles no such unit.
template <class Table>
struct UnitTables {
  const Table *sse2, *avx2, *avx512, *neon;
};

// The table of path p, or null (the reference kernels) for scalar and for a
// path this CPU cannot run.
template <class Table>
const Table *tableFor(Path p, const UnitTables<Table> &t) {
  if (!supported(p)) return nullptr;
  switch (p) {
    case Path::sse2: return t.sse2;
    case Path::avx2: return t.avx2;
    case Path::avx512: return t.avx512;
    case Path::neon: return t.neon;
    default: return nullptr;
  }
}

}  // namespace gg::simd

// The UnitTables of the tables <prefix>Sse2, <prefix>Avx2, <prefix>Avx512,
// <prefix>Neon, naming only those this architecture compiles.
#if defined(__x86_64__)
#define GG_UNIT_TABLES(prefix) {&prefix##Sse2, &prefix##Avx2, &prefix##Avx512, nullptr}
#elif defined(__aarch64__)
#define GG_UNIT_TABLES(prefix) {nullptr, nullptr, nullptr, &prefix##Neon}
#else
#define GG_UNIT_TABLES(prefix) {nullptr, nullptr, nullptr, nullptr}
#endif

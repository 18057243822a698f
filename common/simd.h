// Choice of the vector unit.  Every kernel family with fast paths has one
// implementation per unit (the units: simd/units.h), all computing the same
// bits; the path of each family is chosen once per process from what the
// CPU offers (the unit the choice table of simd/units.h prefers for that
// family on this kind of CPU), or forced for every family with the
// environment variable GAUSSGRID_SIMD=<unit> (a path the CPU lacks falls
// back to the family's choice).  `scalar` is the reference kernels
// themselves.
#pragma once

#include "simd/units.h"

namespace gg::simd {

const char *name(Path p);

// Whether this CPU (and its OS) can run path p: scalar always; sse2 on every
// x86-64 CPU; avx2 and avx512 by the CPU's feature flags and the register
// state the OS saves (XGETBV); neon on every aarch64 CPU.
bool supported(Path p);

// What the choice of a unit looks at: the CPU's vendor identification, its
// family number (with the extended family added, as vendors number them)
// and which paths it supports.
struct Cpu {
  const char *vendor;
  int family;
  bool has[kPathCount];
};

// This CPU.
const Cpu &thisCpu();

// The row of kUnitChoices that applies to `cpu`, and the path it gives
// family f there.
const UnitChoice &choiceFor(const Cpu &cpu);
Path preferredOn(const Cpu &cpu, Family f);

// The default path of family f on this CPU: preferredOn(thisCpu(), f).
Path preferred(Family f);

// The path named by `text`, when the CPU supports it; otherwise (null,
// empty, an unknown or unsupported name) preferred(f).
Path choose(const char *text, Family f);

// The path of family f in this process: choose(getenv("GAUSSGRID_SIMD"), f),
// made once.
Path active(Family f);

// Why active(f) is the path it is, one line for reports: forced by
// GAUSSGRID_SIMD, or the choice table's row and what it rests on.
const char *reason(Family f);

// The CPU's model name as it reports it ("unknown" where it does not), and
// the paths it supports, as "scalar, sse2, avx2".
const char *cpuModel();
const char *cpuPaths();

// A family's kernel tables, one per path; null for scalar and where this
// architecture compiles no such unit.
template <class Table>
struct UnitTables {
  const Table *of[kPathCount];
};

// The table of path p, or null (the reference kernels) for scalar and for a
// path this CPU cannot run.
template <class Table>
const Table *tableFor(Path p, const UnitTables<Table> &t) {
  const int i = static_cast<int>(p);
  if (!supported(p) || i < 0 || i >= kPathCount) return nullptr;
  return t.of[i];
}

// The value of GAUSSGRID_SIMD when it is set, not empty and names no path
// (so that active() ignored it), else null; for the entries to report.
const char *unknownRequest();

// The names choose() accepts, as "scalar, sse2, avx2".
const char *acceptedNames();

}  // namespace gg::simd

// The per-unit tables <prefix><Name> of a family, one for each unit of
// simd/units.h: GG_DECLARE_UNIT_TABLES(const Type kPrefix) declares them,
// GG_UNIT_TABLES(kPrefix) is the family's UnitTables, naming only those
// this architecture compiles.
#define GG_UNIT_EXTERN_(decl, id, Name, arch) extern decl##Name;
#define GG_DECLARE_UNIT_TABLES(decl) GG_UNITS(GG_UNIT_EXTERN_, decl)
#define GG_UNIT_TABLE_(prefix, id, Name, arch) GG_ON_##arch(&prefix##Name, nullptr),
#define GG_UNIT_TABLES(prefix) {{nullptr, GG_UNITS(GG_UNIT_TABLE_, prefix)}}

// The choice of each family's vector unit (common/simd.h): a CPU check per
// unit of simd/units.h, and the choice table of that list applied to this
// CPU's vendor and family.
#include "common/simd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
  // The OSXSAVE bit has to be tested first, because xgetbv is an illegal instruction where the OS
  // has not enabled XSAVE.
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0) return 0;
  unsigned int lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (static_cast<unsigned long long>(hi) << 32) | lo;
}

// XCR0 bits: SSE (1) and AVX (2) state; AVX-512 opmask (5), upper halves
// of ZMM0-15 (6) and ZMM16-31 (7).
constexpr unsigned long long kYmmState = 0x6, kZmmState = 0xE6;

// The CPU checks of the x86-64 units (simd/units.h), one per row.
bool hasSse2() { return true; }
bool hasAvx2() {
  // The CPU flag alone is not enough: unless the OS saves the registers, a context switch would
  // lose their upper halves. Comparing with the whole mask demands both bits, so a state of 0x3
  // gives 0x2 and fails.
  return __builtin_cpu_supports("avx2") && (savedState() & kYmmState) == kYmmState;
}
bool hasAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
         (savedState() & kZmmState) == kZmmState;
}
#elif defined(__x86_64__)
bool hasSse2() { return true; }
bool hasAvx2() { return false; }
bool hasAvx512() { return false; }
#endif
#if defined(__aarch64__)
bool hasNeon() { return true; }
#endif

Cpu readCpu() {
  // cpu.vendor points at this buffer, so it must outlive the call; the bytes copied in below show
  // through that pointer.
  static char vendor[16] = "";
  Cpu cpu{vendor, 0, {}};
  // Slot 0 needs no check. The units fill the slots from 1 in list order, which must agree with
  // the Path values that index this array elsewhere.
  cpu.has[0] = true;
  int i = 1;
#define GG_UNIT_CHECK(arg, id, Name, arch) cpu.has[i++] = GG_ON_##arch(has##Name(), false);
  GG_UNITS(GG_UNIT_CHECK, ~)
#undef GG_UNIT_CHECK
#if defined(__x86_64__) && defined(__GNUC__)
  unsigned int a, b, c, d;
  if (__get_cpuid(0, &a, &b, &c, &d) != 0) {
    // CPUID leaf 0 spells the twelve vendor characters in the register order EBX, EDX, ECX, hence
    // d before c.
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    vendor[12] = '\0';
  }
  if (__get_cpuid(1, &a, &b, &c, &d) != 0) {
    // The extended family counts only when the base field is 0xF: base 0xF with extended 0x8 gives
    // 0x17 (23), while base 6 stays 6.
    const int base = (a >> 8) & 0xF, extended = (a >> 20) & 0xFF;
    cpu.family = base == 0xF ? base + extended : base;
  }
#endif
  return cpu;
}

std::string readModel() {
#if defined(__x86_64__) && defined(__GNUC__)
  unsigned int regs[12];
  if (__get_cpuid(0x80000000, &regs[0], &regs[1], &regs[2], &regs[3]) != 0 &&
      regs[0] >= 0x80000004) {
    char text[49] = "";
    // Three leaves of 16 bytes fill 48 characters, leaving text[48] for the terminator.
    for (unsigned int leaf = 0; leaf < 3; ++leaf) {
      __get_cpuid(0x80000002 + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
      std::memcpy(text + 16 * leaf, regs, 16);
    }
    text[48] = '\0';
    std::string model(text);
    const std::size_t first = model.find_first_not_of(' ');
    const std::size_t last = model.find_last_not_of(' ');
    // An all-blank name falls through to the next source.
    if (first != std::string::npos) return model.substr(first, last - first + 1);
  }
#endif
  // Elsewhere the kernel's description, where there is one.
  if (std::FILE *f = std::fopen("/proc/cpuinfo", "r")) {
    char line[256];
    std::string model;
    // A matching line whose value is blank trims to an empty model, so reading goes on to the next
    // line.
    while (model.empty() && std::fgets(line, sizeof line, f) != nullptr)
      for (const char *key : {"model name", "Model", "Hardware"})
        if (std::strncmp(line, key, std::strlen(key)) == 0)
          if (const char *colon = std::strchr(line, ':')) {
            model = colon + 1;
            model.erase(0, model.find_first_not_of(" \t"));
            model.erase(model.find_last_not_of(" \t\n") + 1);
            break;
          }
    std::fclose(f);
    if (!model.empty()) return model;
  }
  return "unknown";
}

const char *forcedText() {
  // Read once, so a later change of the environment has no effect on the choice or on the texts
  // that explain it.
  static const char *const forced = std::getenv("GAUSSGRID_SIMD");
  return forced;
}

}  // namespace

const char *name(Path p) {
  const int i = static_cast<int>(p);
  return i >= 0 && i < kPathCount ? kPathNames[i] : "scalar";
}

const Cpu &thisCpu() {
  static const Cpu cpu = readCpu();
  return cpu;
}

bool supported(Path p) {
  const int i = static_cast<int>(p);
  return i >= 0 && i < kPathCount && thisCpu().has[i];
}

const UnitChoice &choiceFor(const Cpu &cpu) {
  // The first matching row wins, so narrower rows must precede broader ones; an empty vendor
  // matches every CPU that meets the row's minimum family.
  for (const UnitChoice &c : kUnitChoices)
    if ((c.vendor[0] == '\0' || std::strcmp(c.vendor, cpu.vendor) == 0) &&
        cpu.family >= c.minFamily)
      return c;
  return kUnitChoices[sizeof kUnitChoices / sizeof kUnitChoices[0] - 1];
}

Path preferredOn(const Cpu &cpu, Family f) {
  for (Path p : choiceFor(cpu).order[static_cast<int>(f)])
    if (cpu.has[static_cast<int>(p)]) return p;
  return Path::scalar;
}

Path preferred(Family f) { return preferredOn(thisCpu(), f); }

// A name that is unknown, or known but unsupported here, falls back to the preferred unit instead
// of failing. The match is exact, including case.
Path choose(const char *text, Family f) {
  if (text != nullptr)
    for (Path p : kAllPaths)
      if (std::strcmp(text, name(p)) == 0 && supported(p)) return p;
  return preferred(f);
}

Path active(Family f) {
  // Indexed by the Family value, so the entries must stay in the enumeration's order. The choice
  // is made on the first call and then holds for the whole process.
  static const Path paths[] = {choose(forcedText(), Family::spread),
                               choose(forcedText(), Family::interp),
                               choose(forcedText(), Family::dense)};
  return paths[static_cast<int>(f)];
}

namespace {

std::string reasonText(Family family) {
  const int i = static_cast<int>(family);
  const char *forced = forcedText();
  const Path p = active(family);
  if (forced != nullptr && std::strcmp(forced, name(p)) == 0)
    return std::string("forced by GAUSSGRID_SIMD=") + forced;
  std::string out;
  // choose() returns a forced unit whenever it is supported, so getting here with a non-empty
  // request means it was unknown or unsupported.
  if (forced != nullptr && forced[0] != '\0')
    out = std::string("GAUSSGRID_SIMD=") + forced + " is no unit of this CPU; ";
  const UnitChoice &c = choiceFor(thisCpu());
  out += std::string("the choice for ") +
         (c.vendor[0] == '\0' ? std::string("any CPU") : std::string(c.vendor));
  if (c.minFamily > 0) {
    char text[40];
    // The family is printed in hexadecimal: 23 appears as "17h".
    std::snprintf(text, sizeof text, " family %Xh and later", c.minFamily);
    out += text;
  }
  out += std::string(" (") + c.basis[i] + ")";
  // preferredOn() takes the first supported unit in the order, so any other result means the first
  // is unsupported.
  if (p != c.order[i][0])
    out += std::string("; it prefers ") + name(c.order[i][0]) + ", which this CPU lacks";
  return out;
}

}  // namespace

const char *reason(Family f) {
  // Static strings keep the returned pointers valid after the call.
  static const std::string reasons[kFamilyCount] = {
      reasonText(Family::spread), reasonText(Family::interp), reasonText(Family::dense)};
  return reasons[static_cast<int>(f)].c_str();
}

const char *cpuModel() {
  static const std::string model = readModel();
  return model.c_str();
}

const char *cpuPaths() {
  static const std::string names = [] {
    std::string out;
    for (Path p : kAllPaths)
      if (supported(p)) out += (out.empty() ? "" : ", ") + std::string(name(p));
    return out;
  }();
  return names.c_str();
}

// Null also for a known unit that this CPU lacks; reason() reports that case.
const char *unknownRequest() {
  static const char *const unknown = [] {
    const char *text = forcedText();
    if (text == nullptr || text[0] == '\0') return static_cast<const char *>(nullptr);
    for (Path p : kAllPaths)
      if (std::strcmp(text, name(p)) == 0) return static_cast<const char *>(nullptr);
    return text;
  }();
  return unknown;
}

// Lists every unit, whereas cpuPaths() keeps to the supported ones.
const char *acceptedNames() {
  static const std::string names = [] {
    std::string out;
    for (Path p : kAllPaths) out += (out.empty() ? "" : ", ") + std::string(name(p));
    return out;
  }();
  return names.c_str();
}

}  // namespace gg::simd

#include "common/simd.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace gg::simd {

const char *name(Path p) {
  switch (p) {
    case Path::scalar: return "scalar";
    case Path::sse2: return "sse2";
    case Path::avx2: return "avx2";
  }
  return "scalar";
}

bool supported(Path p) {
  switch (p) {
    case Path::scalar:
    case Path::sse2: return true;
    case Path::avx2:
#if defined(__x86_64__) || defined(__i386__)
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

Path choose(const char *text) {
  Path best = supported(Path::avx2) ? Path::avx2 : Path::sse2;
  if (text == nullptr) return best;
  for (Path p : kAllPaths)
    if (std::strcmp(text, name(p)) == 0) return supported(p) ? p : best;
  return best;
}

Path active() {
  static const Path path = choose(std::getenv("GAUSSGRID_SIMD"));
  return path;
}

const char *unknownRequest() {
  static const char *const unknown = [] {
    const char *text = std::getenv("GAUSSGRID_SIMD");
    if (text == nullptr || text[0] == '\0') return static_cast<const char *>(nullptr);
    for (Path p : kAllPaths)
      if (std::strcmp(text, name(p)) == 0) return static_cast<const char *>(nullptr);
    return text;
  }();
  return unknown;
}

const char *acceptedNames() {
  static const std::string names = [] {
    std::string out;
    for (Path p : kAllPaths) out += (out.empty() ? "" : ", ") + std::string(name(p));
    return out;
  }();
  return names.c_str();
}

}  // namespace gg::simd

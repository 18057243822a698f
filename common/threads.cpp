#include "common/threads.h"

#include <atomic>

namespace gg::threads {
namespace {
std::atomic<int> forced{0};
}

int available() {
#if defined(GAUSSGRID_OPENMP)
  const int n = forced.load() > 0 ? forced.load() : omp_get_max_threads();
  return n > 0 ? n : 1;
#else
  return 1;
#endif
}

void setCount(int n) { forced.store(n); }

int forWork(std::int64_t work, std::int64_t perThread) {
#if defined(GAUSSGRID_OPENMP)
  // A forced count splits every call, however small, so that tests reach
  // every partition.
  if (forced.load() > 0) return forced.load();
#endif
  if (perThread < 1) perThread = 1;
  const std::int64_t wanted = work / perThread;
  const int n = available();
  if (wanted < 2) return 1;
  return wanted < n ? static_cast<int>(wanted) : n;
}

}  // namespace gg::threads

#include "common/threads.h"

#include <atomic>

#if defined(GAUSSGRID_OPENMP) && !defined(_WIN32)
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#endif

namespace gg::threads {
namespace {

std::atomic<int> forced{0};

// Set in the child of a fork: the OpenMP runtime's worker threads are not
// copied into the child, and a runtime started before the fork cannot be
// used there (it would wait forever for them), so every call of the child
// runs on its calling thread.  Bits do not depend on the thread count.
std::atomic<bool> forkedChild{false};

#if defined(GAUSSGRID_OPENMP) && !defined(_WIN32)
// Every module holds its own copy of these, but the OpenMP runtime is one
// per process: a module first loaded in the child must learn of the fork
// too.  The child's handler leaves the child's process id in the
// environment; a module loaded later in that process finds it there (a
// process started from the child has another id).
constexpr const char *kForkedVariable = "GAUSSGRID_FORKED_CHILD";

void onForkChild() {
  forkedChild.store(true);
  char pid[24];
  std::snprintf(pid, sizeof pid, "%ld", static_cast<long>(getpid()));
  setenv(kForkedVariable, pid, 1);
}

int registerForkHandler() {
  const char *pid = std::getenv(kForkedVariable);
  if (pid != nullptr && std::atol(pid) == static_cast<long>(getpid())) forkedChild.store(true);
  // The C library drops the handler again when the module is unloaded.
  return pthread_atfork(nullptr, nullptr, &onForkChild);
}

[[maybe_unused]] const int atforkRegistered = registerForkHandler();
#endif

#if defined(GAUSSGRID_OPENMP)
// Never more threads than the processors OpenMP sees and the thread limit
// it was given, whatever OMP_NUM_THREADS asks: a runtime that cannot create
// a thread ends the process.
int cap(int n) {
  const int procs = omp_get_num_procs();
  const int limit = omp_get_thread_limit();
  if (procs > 0 && n > procs) n = procs;
  if (limit > 0 && n > limit) n = limit;
  return n > 0 ? n : 1;
}
#endif

}  // namespace

bool inForkedChild() { return forkedChild.load(std::memory_order_relaxed); }

int available() {
#if defined(GAUSSGRID_OPENMP)
  if (inForkedChild()) return 1;
  const int f = forced.load();
  if (f > 0) return f;
  return cap(omp_get_max_threads());
#else
  return 1;
#endif
}

void setCount(int n) { forced.store(n <= 0 ? 0 : (n > kMaxForced ? kMaxForced : n)); }

int forWork(std::int64_t work, std::int64_t perThread) {
#if defined(GAUSSGRID_OPENMP)
  if (inForkedChild()) return 1;
  // A forced count splits every call, however small, so that tests reach
  // every partition.  Read once: a concurrent setCount(0) must not turn it
  // into no parts at all.
  const int f = forced.load();
  if (f > 0) return f;
#endif
  if (perThread < 1) perThread = 1;
  const std::int64_t wanted = work / perThread;
  const int n = available();
  if (wanted < 2) return 1;
  return wanted < n ? static_cast<int>(wanted) : n;
}

}  // namespace gg::threads

#include "common/threads.h"

#include <atomic>
#if defined(GAUSSGRID_STAGE_TIMING)
#include <vector>
#if defined(__unix__) || defined(__APPLE__)
#include <time.h>
#endif
#endif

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

#if defined(GAUSSGRID_OPENMP) && !defined(_WIN32)
namespace {

// The largest team known to start: the runtime keeps its threads, so a
// team of at most this many creates none.
std::atomic<int> provenTeam{1};

struct Probe {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t go = PTHREAD_COND_INITIALIZER;
  bool release = false;
};

// A probe thread waits until every probe thread has been created, so that
// all of them exist at once.
void *probeThread(void *arg) {
  Probe &p = *static_cast<Probe *>(arg);
  pthread_mutex_lock(&p.lock);
  while (!p.release) pthread_cond_wait(&p.go, &p.lock);
  pthread_mutex_unlock(&p.lock);
  return nullptr;
}

// Threads a team may have now, the caller's included, up to n: n when n
// threads can exist at once; otherwise half of those that could, since a
// team that took all the room left would leave none for the call's own
// memory (the runtime keeps its threads).
int probeTeam(int n) {
  pthread_t ids[kMaxForced];
  Probe p;
  int created = 0;
  while (created < n - 1 && created < kMaxForced &&
         pthread_create(&ids[created], nullptr, &probeThread, &p) == 0)
    ++created;
  pthread_mutex_lock(&p.lock);
  p.release = true;
  pthread_cond_broadcast(&p.go);
  pthread_mutex_unlock(&p.lock);
  for (int k = 0; k < created; ++k) pthread_join(ids[k], nullptr);
  return created + 1 >= n ? n : (created + 2) / 2;
}

}  // namespace

int teamSize(int n) {
  if (n <= provenTeam.load()) return n;
  const int granted = probeTeam(n);
  int known = provenTeam.load();
  while (granted > known && !provenTeam.compare_exchange_weak(known, granted)) {
  }
  return granted < n ? granted : n;
}
#else
int teamSize(int n) { return n; }
#endif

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

#if defined(GAUSSGRID_STAGE_TIMING)
namespace profile {
namespace {

// The records are written by the calling thread of a region (open, close)
// and by its parts, each into its own slots; one recording at a time.
std::vector<Region> &records() {
  static std::vector<Region> r;
  return r;
}
int used = 0;
bool recording = false;
const char *currentName = "";
Region *current = nullptr;

}  // namespace

void start() {
  records().assign(kRegions, Region{});
  used = 0;
  current = nullptr;
  recording = true;
}

void stop() { recording = false; }

void name(const char *stage) { currentName = stage; }

double threadCpu() {
#if defined(__unix__) || defined(__APPLE__)
  timespec t;
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
#endif
  return 0.0;
}

int count() { return used; }

const Region &record(int i) { return records()[static_cast<std::size_t>(i)]; }

Region *open(int parts, int team) {
  if (!recording || used == kRegions) return nullptr;
  Region *r = &records()[static_cast<std::size_t>(used++)];
  r->name = currentName;
  r->parts = parts;
  r->team = team;
  r->t0 = now();
  current = r;
  return r;
}

void close(Region *r) {
  r->t1 = now();
  current = nullptr;
}

void lap(int part, const char *label) {
  Region *r = current;
  if (r == nullptr || part < 0 || part >= kParts || r->laps[part] == kLaps) return;
  const int i = r->laps[part]++;
  r->lapName[part][i] = label;
  r->lapEnd[part][i] = now();
}

}  // namespace profile
#endif

}  // namespace gg::threads

// Large kernel scratch kept warm between calls.  Every call of a transform
// used to map fresh memory for its spreading planes, sample buffers and
// padded interpolation grid, and paid a page fault per 4 KiB on first
// touch; a slot here keeps its block after the call and hands it to the
// next call that needs no more (and at least half of it), so a call never
// holds more than it needs by a factor of two.  The blocks are the C
// heap's, never host memory; a module frees them when the host unloads it
// (releaseAll from its exit hook).  A slot in use by one call is not shared:
// a second, concurrent call gets a block of its own, freed when it is done.
#pragma once

#include <cstddef>

namespace gg::warm {

// The kernels' own scratch (spreading, interpolation, the dense products'
// packing panels), the transform entries' reduced coordinates and point
// values, and the planes the kernels read or write for a host grid and
// samples held as interleaved complex values (host/road.h).
enum class Slot {
  spreadPlanes, spreadSamples, interpGrid, points, values, densePanels, hostGrid, hostSamples,
  count
};

// One call's use of a slot.  Not copyable; the destructor gives the block
// back to the slot (or frees it when it is not the slot's).
class Lease {
 public:
  explicit Lease(Slot slot) : slot_(slot) {}
  Lease(const Lease &) = delete;
  Lease &operator=(const Lease &) = delete;
  ~Lease() { release(); }

  // At least `bytes` bytes, 64-byte aligned, contents undefined; null
  // when memory runs out.  A later get() of a larger size replaces the
  // block (its contents are not kept).
  void *get(std::size_t bytes);
  void release();

 private:
  Slot slot_;
  void *block_ = nullptr;
  std::size_t bytes_ = 0;
  bool pooled_ = false;
};

// What a module keeps between calls is bounded: a block goes back to its
// slot only while all the blocks kept stay within keepLimit() bytes, and is
// freed at the end of its call otherwise.  The default, 256 MiB, keeps what
// a call with a million points on a 1024 x 1024 grid uses (about 100 MiB for
// either transform), and frees the larger blocks of calls with tens of
// millions of points, whose page faults cost little next to their work.
// The environment variable GAUSSGRID_KEEP_MB (a number of MiB, read when a
// block is given back; 0 keeps nothing) sets another limit.
constexpr std::size_t kDefaultKeepLimit = std::size_t{256} << 20;
std::size_t keepLimit();

// Frees every block kept between calls (blocks in use stay with their
// calls and are freed when those end).
void releaseAll();

// Bytes kept between calls now.
std::size_t heldBytes();

}  // namespace gg::warm

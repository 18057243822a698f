/*
 * Serves scratch blocks from a static table with one entry per slot, guarded by one mutex.
 * Lease::get claims an idle entry, or allocates a private block when another lease has it, and
 * release undoes either. A busy entry's block is used without the lock, so releaseAll and the byte
 * count skip busy entries.
 */
#include "common/warm.h"

#include <cstdlib>
#include <mutex>

#include "common/aligned.h"

namespace gg::warm {
namespace {

struct Kept {
  void *block = nullptr;
  std::size_t bytes = 0;
  bool busy = false;
};

std::mutex &lock() {
  static std::mutex m;
  return m;
}

Kept &kept(Slot slot) {
  static Kept slots[static_cast<int>(Slot::count)];
  return slots[static_cast<int>(slot)];
}

// 64-byte aligned blocks, whole cache lines.
void *fresh(std::size_t bytes) {
  const std::size_t rounded = (bytes + 63) / 64 * 64;
  return alignedAlloc(rounded > 0 ? rounded : 64, 64);
}

void dispose(void *block) { alignedFree(block); }

// Bytes kept between calls over the slots not in use.
std::size_t keptBytes() {
  // The caller must hold lock(); std::mutex is not recursive, so it cannot be taken again here.
  std::size_t total = 0;
  for (int s = 0; s < static_cast<int>(Slot::count); ++s) {
    const Kept &k = kept(static_cast<Slot>(s));
    if (!k.busy) total += k.bytes;
  }
  return total;
}

}  // namespace

std::size_t keepLimit() {
  const char *text = std::getenv("GAUSSGRID_KEEP_MB");
  if (text == nullptr || *text == '\0') return kDefaultKeepLimit;
  char *end = nullptr;
  const double mb = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(mb >= 0.0)) return kDefaultKeepLimit;
  // Infinity and huge values stop here, as converting a double beyond size_t's range is undefined.
  if (mb >= 1e12) return static_cast<std::size_t>(-1);
  return static_cast<std::size_t>(mb * 1048576.0);
}

namespace {

}  // namespace

void *Lease::get(std::size_t bytes) {
  if (block_ != nullptr && bytes <= bytes_) return block_;
  // Leaves room for fresh(), whose rounding adds 63 and would otherwise wrap.
  if (bytes > static_cast<std::size_t>(-1) - 64) return nullptr;
  std::lock_guard<std::mutex> guard(lock());
  Kept &k = kept(slot_);
  if (block_ == nullptr && !k.busy) {
    // Reuse what the slot keeps when it is large enough and not twice too
    // large; otherwise replace it.
    k.busy = true;
    pooled_ = true;
    // A kept block of 100 MiB serves requests of 50 to 100 MiB; one of 40 MiB replaces it.
    if (k.block != nullptr && bytes <= k.bytes && bytes >= k.bytes / 2) {
      block_ = k.block;
      bytes_ = k.bytes;
      return block_;
    }
    dispose(k.block);
    k.block = nullptr;
    k.bytes = 0;
  }
  // pooled_ survives a failed allocation, so a later get() on this lease retries in the slot it
  // still holds.
  if (pooled_) {
    dispose(k.block);
    k.block = fresh(bytes);
    k.bytes = k.block != nullptr ? bytes : 0;
    block_ = k.block;
  } else {
    dispose(block_);
    block_ = fresh(bytes);
  }
  bytes_ = block_ != nullptr ? bytes : 0;
  return block_;
}

void Lease::release() {
  if (pooled_) {
    const std::size_t limit = keepLimit();
    std::lock_guard<std::mutex> guard(lock());
    Kept &k = kept(slot_);
    // Cleared first so that keptBytes() counts this block; over the limit, only this one is freed.
    k.busy = false;
    // Kept only while everything kept stays within the limit.
    if (keptBytes() > limit) {
      dispose(k.block);
      k.block = nullptr;
      k.bytes = 0;
    }
  } else {
    dispose(block_);
  }
  block_ = nullptr;
  bytes_ = 0;
  pooled_ = false;
}

void releaseAll() {
  std::lock_guard<std::mutex> guard(lock());
  for (int s = 0; s < static_cast<int>(Slot::count); ++s) {
    Kept &k = kept(static_cast<Slot>(s));
    if (k.busy) continue;
    dispose(k.block);
    k = Kept{};
  }
}

std::size_t heldBytes() {
  std::lock_guard<std::mutex> guard(lock());
  return keptBytes();
}

}  // namespace gg::warm

// Aligned heap memory that every C++17 compiler and C library provides:
// std::aligned_alloc is missing from the Windows C runtime, and
// posix_memalign from everything but POSIX.  The block is taken from
// std::malloc with room for the alignment and the address malloc returned,
// which is kept just below the aligned address for alignedFree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace gg {

// `bytes` bytes at an address that is a multiple of `alignment` (a power of
// two); null when memory runs out or the size overflows.  Release with
// alignedFree, never with std::free.
inline void *alignedAlloc(std::size_t bytes, std::size_t alignment) {
  if (alignment < alignof(void *)) alignment = alignof(void *);
  const std::size_t room = alignment - 1 + sizeof(void *);
  if (bytes > SIZE_MAX - room) return nullptr;
  void *raw = std::malloc(bytes + room);
  if (raw == nullptr) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void *);
  void **aligned = reinterpret_cast<void **>((start + alignment - 1) & ~(std::uintptr_t(alignment) - 1));
  aligned[-1] = raw;
  return aligned;
}

// Releases a block of alignedAlloc; null is ignored.
inline void alignedFree(void *p) {
  if (p != nullptr) std::free(static_cast<void **>(p)[-1]);
}

}  // namespace gg

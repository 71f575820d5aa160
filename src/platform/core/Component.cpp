/*
 * Allocates components from per-size pools and forwards a component's questions to the object it
 * sits on. operator new reuses the class's last freed block, or else carves the next one from its
 * chunk; operator delete pushes the block back on that class's list. Both derive the class from
 * the size they are given, so the two sizes must match. Chunks are kept for reuse and are not
 * handed back when their blocks are freed.
 */
#include "platform/core/Component.h"

#include "platform/core/Object.h"

#include <array>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SAVANNA_COMPONENT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SAVANNA_COMPONENT_POOL 0
#endif
#endif
#ifndef SAVANNA_COMPONENT_POOL
#define SAVANNA_COMPONENT_POOL 1
#endif

namespace engine {
namespace {

#if SAVANNA_COMPONENT_POOL
// Size classes of 16 bytes up to 1 KiB; blocks are carved from 64 KiB chunks
// and recycled through a free list. Components live on the main thread only.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxPooled = 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  char* cursor = nullptr;
  char* end = nullptr;
};

struct Pool {
  std::array<SizeClass, kMaxPooled / kGranule + 1> classes{};
  std::vector<void*> chunks;
  ~Pool() {
    for (void* c : chunks) ::operator delete(c);
  }
};

Pool& pool() {
  // Leaked on purpose: components of static engines may be freed after
  // ordinary statics are gone.
  static Pool* p = new Pool();
  return *p;
}
#endif

}  // namespace

void* Component::operator new(std::size_t size) {
#if SAVANNA_COMPONENT_POOL
  if (size <= kMaxPooled) {
    // Rounds up to whole granules: 40 bytes gives class 3, a 48-byte block.
    std::size_t cls = (size + kGranule - 1) / kGranule;
    SizeClass& sc = pool().classes[cls];
    if (sc.free) {
      FreeBlock* b = sc.free;
      sc.free = b->next;
      return b;
    }
    std::size_t block = cls * kGranule;
    // The rest of a full chunk is given up: 48-byte blocks use 65520 of 65536 bytes.
    if (sc.cursor + block > sc.end || !sc.cursor) {
      char* chunk = static_cast<char*>(::operator new(kChunkBytes));
      pool().chunks.push_back(chunk);
      sc.cursor = chunk;
      sc.end = chunk + kChunkBytes;
    }
    void* out = sc.cursor;
    sc.cursor += block;
    return out;
  }
#endif
  return ::operator new(size);
}

void Component::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
#if SAVANNA_COMPONENT_POOL
  if (size <= kMaxPooled) {
    SizeClass& sc = pool().classes[(size + kGranule - 1) / kGranule];
    // The link overwrites the dead component's own first bytes, so the list needs no memory of its
    // own.
    auto* b = static_cast<FreeBlock*>(p);
    b->next = sc.free;
    sc.free = b;
    return;
  }
#endif
  ::operator delete(p, size);
}

Component::~Component() = default;

Transform& Component::transform() const {
  return object_->transform();
}
Engine& Component::engine() const {
  return object_->engine();
}
bool Component::isDoomed() const {
  return doomed_ || object_->isDoomed();
}

}  // namespace engine

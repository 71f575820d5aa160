// FNV-1a, 64-bit: a quick, stable hash of bytes, the same on every run and
// machine (checksums of baked files, keys of cached work). Not for anything
// that must resist a chosen collision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

inline constexpr uint64_t kFnv1aBasis = 1469598103934665603ull;

// The hash of `size` bytes at `data`, continuing from `h` (chain calls to hash
// several pieces as one).
[[nodiscard]] inline uint64_t fnv1a(const void* data, size_t size, uint64_t h = kFnv1aBasis) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

[[nodiscard]] inline uint64_t fnv1a(std::string_view s, uint64_t h = kFnv1aBasis) {
  return fnv1a(s.data(), s.size(), h);
}

}  // namespace engine

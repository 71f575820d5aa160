/*
 * Computes repeatable gradient noise. perlinNoise finds the lattice cell around a point, hashes
 * its four corners through a shared permutation table, and blends the corner gradients with faded
 * weights.
 */
#include "platform/core/Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// A fixed permutation, generated once from a fixed seed, so noise is the same
// on every run and machine.
const std::array<int, 512>& permutation() {
  static const std::array<int, 512> table = [] {
    std::array<int, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = i;
    uint32_t s = 0x5EED1234u;
    // Fisher-Yates shuffle, so each value from 0 to 255 stays in the table exactly once. Changing
    // the constants or the order of steps changes all noise.
    for (int i = 255; i > 0; --i) {
      s = s * 1664525u + 1013904223u;
      int j = static_cast<int>((s >> 8) % static_cast<uint32_t>(i + 1));
      std::swap(p[i], p[j]);
    }
    std::array<int, 512> t{};
    // The second copy lets the corner lookups run past 255 without wrapping; the largest index is
    // 255 + 255 + 1 = 511.
    for (int i = 0; i < 512; ++i) t[i] = p[i & 255];
    return t;
  }();
  return table;
}

// The slope is zero at 0 and 1, so neighbouring cells join without a crease.
float fade(float t) {
  return t * t * t * (t * (t * 6 - 15) + 10);
}

float grad(int hash, float x, float y) {
  // Eight gradient directions around the circle.
  switch (hash & 7) {
    case 0:
      return x + y;
    case 1:
      return -x + y;
    case 2:
      return x - y;
    case 3:
      return -x - y;
    case 4:
      return x;
    case 5:
      return -x;
    case 6:
      return y;
    default:
      return -y;
  }
}

}  // namespace

float perlinNoise(float x, float y) {
  const auto& p = permutation();
  float fx = std::floor(x), fy = std::floor(y);
  // The pattern repeats every 256 units, and the mask also handles negative cells: -1 becomes 255.
  int xi = static_cast<int>(static_cast<long long>(fx) & 255);
  int yi = static_cast<int>(static_cast<long long>(fy) & 255);
  float dx = x - fx, dy = y - fy;
  float u = fade(dx), v = fade(dy);
  int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
  int ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
  float x1 = std::lerp(grad(aa, dx, dy), grad(ba, dx - 1, dy), u);
  float x2 = std::lerp(grad(ab, dx, dy - 1), grad(bb, dx - 1, dy - 1), u);
  float n = std::lerp(x1, x2, v);  // in [-1, 1] for these gradients
  return std::clamp(0.5f + 0.5f * n, 0.0f, 1.0f);
}

}  // namespace engine

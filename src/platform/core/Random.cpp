/*
 * Turns one 64-bit seed into two state words and draws its numbers from them. Floats, ranges and
 * vectors all go through next(), so results follow from the seed and the order of the calls.
 */
#include "platform/core/Random.h"

namespace engine {
namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::setSeed(uint64_t seed) {
  s_[0] = splitmix(seed);
  s_[1] = splitmix(seed);
}

uint32_t Random::next() {
  // xorshift128+: fast, and plenty for gameplay.
  uint64_t a = s_[0];
  const uint64_t b = s_[1];
  s_[0] = b;
  a ^= a << 23;
  s_[1] = a ^ b ^ (a >> 17) ^ (b >> 26);
  return static_cast<uint32_t>((s_[1] + b) >> 32);
}

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened to 64 bits first, so the difference cannot overflow an int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection sampling keeps every value equally likely.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t r;
  // With a span of 6, 2^32 leaves remainder 4, so the top four draws, from 4294967292 up, are
  // thrown away and drawn again.
  do {
    r = next();
  } while (span <= (uint64_t{1} << 32) && r >= limit);
  return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::value() {
  return static_cast<float>(next() / 4294967295.0);
}

float Random::range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

Vec2 Random::insideUnitCircle() {
  // Points of the square are redrawn until one lands in the circle, so the number of next() calls
  // varies.
  for (;;) {
    Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y <= 1.0f) return p;
  }
}

Vec3 Random::insideUnitSphere() {
  for (;;) {
    Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.sqrLength() <= 1.0f) return p;
  }
}

}  // namespace engine

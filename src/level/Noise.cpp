/*
 * Keeps its sample point in seed, so successive Update calls give a continuous signal.
 */
#include "level/Noise.h"

#include "platform/core/Noise.h"
#include "platform/core/Random.h"

namespace savanna {

Noise::Noise(float speed_, engine::Random& random) : speed(speed_) {
  seed.x = random.value();
  seed.y = random.value();
}

float Noise::Update(float deltaTime) {
  seed += engine::Vec2{1.0f, 1.0f} * (speed * deltaTime);
  // Stretches the noise around zero: 0.75 gives 0.5.
  return 2.0f * engine::perlinNoise(seed.x, seed.y) - 1.0f;
}

}  // namespace savanna

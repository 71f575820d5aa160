// A smooth random signal in about −1 to 1: a point that drifts diagonally
// across two-dimensional Perlin noise at a given speed.
#pragma once

#include "platform/core/Math.h"

namespace engine {
class Random;
}  // namespace engine

namespace savanna {

class Noise {
 public:
  // A signal of `speed`, starting at a random point of [0, 1]².
  Noise(float speed, engine::Random& random);

  engine::Vec2 seed;
  float speed = 0.0f;

  // Advances by one frame of `deltaTime` seconds and returns the value.
  float Update(float deltaTime);
};

}  // namespace savanna

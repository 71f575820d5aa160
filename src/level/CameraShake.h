// Keeps an object trembling around where it stood on its first frame, with a
// slow wide layer and a fast narrow layer of smooth noise, in world x and y.
#pragma once

#include <optional>

#include "level/Noise.h"
#include "platform/core/Math.h"
#include "platform/core/Script.h"

namespace engine {
class Transform;
}  // namespace engine

namespace savanna {

class CameraShake : public engine::Script {
 public:
  engine::Transform* myTransform = nullptr;  // its own transform, from the first frame
  engine::Vec3 initPos;
  float bigRadius = 3.0f;
  float bigSpeed = 0.5f;
  float smallRadius = 0.5f;
  float smallSpeed = 2.0f;
  std::optional<Noise> noiseBigX, noiseBigY, noiseSmallX, noiseSmallY;

 protected:
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace savanna

/*
 * Sums a big and a small noise layer per axis and adds them to the starting position, not the
 * current one, so offsets never accumulate. onFrame needs the generators that onFirstFrame creates
 * from the engine's random source.
 */
#include "level/CameraShake.h"

#include "platform/core/Engine.h"

namespace savanna {

void CameraShake::onFirstFrame() {
  myTransform = &transform();
  initPos = myTransform->position();
  engine::Random& rng = engine().random();
  noiseBigX.emplace(bigSpeed, rng);
  noiseBigY.emplace(bigSpeed, rng);
  noiseSmallX.emplace(smallSpeed, rng);
  noiseSmallY.emplace(smallSpeed, rng);
}

void CameraShake::onFrame() {
  auto dt = static_cast<float>(engine().deltaTime());
  float x = noiseBigX->Update(dt) * bigRadius + noiseSmallX->Update(dt) * smallRadius;
  float y = noiseBigY->Update(dt) * bigRadius + noiseSmallY->Update(dt) * smallRadius;
  myTransform->setPosition(initPos + engine::Vec3{x, y, 0.0f});
}

}  // namespace savanna

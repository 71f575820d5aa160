// Where a sound in the world is heard from: its loudness by distance, its place
// between the ears, and how much a far sound loses its highs. Pure functions
// of the listener's pose and the emitter's position, so hosts and tests share
// one law.
//
// Distance law: inverse distance, clamped. Within `minDistance` a sound plays at
// full gain; beyond it gain = minDistance / distance (twice as far, half as loud,
// -6 dB), and it fades to silence over the last 20 % before `maxDistance`.
// Pan: the sine of the angle between the listener's forward and the emitter,
// taken in the listener's horizontal plane (-1 hard left, +1 hard right); an
// emitter on top of the listener is centred.
#pragma once

#include "platform/core/Math.h"

namespace engine {

struct Listener {
  Vec3 position;
  Vec3 right{1, 0, 0};  // unit, the listener's right ear direction
};

struct SpatialParams {
  float gain = 1;    // 0..1
  float pan = 0;     // -1..1
  float muffle = 0;  // 0 (clear) .. 1 (only the lows): distance's loss of highs
};

[[nodiscard]] SpatialParams spatialize(const Listener& listener, Vec3 emitter, float minDistance,
                                       float maxDistance);

}  // namespace engine

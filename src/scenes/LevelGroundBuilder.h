// Builds a level object's ground when the level is first shown: the terrain
// (a heightfield collider from the level's seeded noise), the props (static
// colliders), the water surfaces, and the navigation mesh (the baked one when
// there is one). It also sets the height of the start, spawn and hunter points
// from the terrain, so they stand on the ground. Only the level the controller
// shows pays for its ground; the other level objects stay light.
//
// Put it first on the level object: its onCreate runs before the level's
// other scripts and before the controller reads the start point.
#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "scenes/Content.h"

namespace savanna::scenes {

class LevelGroundBuilder : public engine::Script {
 public:
  const content::Level* level = nullptr;
  // Objects whose (x, z) are placed on the ground when the ground is built.
  std::vector<engine::Ref<engine::Object>> grounded;
  // Physics layer of the terrain and props.
  int groundLayer = 0;

 protected:
  void onCreate() override;
};

}  // namespace savanna::scenes

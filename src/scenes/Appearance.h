// What a renderer draws for an object: a creature or player character built
// from the content's look data, or a prop. Plain data on the object. A road
// tile without a collider is drawn `scale` metres square.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "scenes/Content.h"

namespace savanna::scenes {

class Appearance : public engine::Component {
 public:
  enum class Kind {
    Creature,
    Character,
    Tree,
    Boulder,
    Bush,
    Water,
    Terrain,
    Vehicle,
    Road,
    Block,
    Flag,   // a pole `scale` metres tall with its cloth, facing along the object's z
    Unseen  // a body that is never drawn (the walls at the edge of a level's ground)
  };

  Kind kind = Kind::Creature;
  std::string model;  // "zebra", "lion", ... for creatures and characters
  content::Look look;
  float scale = 1.0f;
};

}  // namespace savanna::scenes

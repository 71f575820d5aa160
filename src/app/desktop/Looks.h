// How the world's things look: the palette of the landscape and the
// low-poly build of each creature kind, decided from what an object is (its
// colliders, tag and name), so the renderer needs nothing from the game but
// the scene.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace engine {
class Object;
}

namespace savanna::desktop {

enum class Build { Quadruped, Upright, Elephant };

struct CreatureLook {
  std::string kind;
  Build build = Build::Quadruped;
  engine::Color body{0.78f, 0.6f, 0.32f, 1};
  engine::Color accent{0.48f, 0.31f, 0.13f, 1};
  float length = 1.6f;  // body length over height
  float legs = 0.45f;   // leg length over height
  float bulk = 0.45f;   // body width over body length
  bool horns = false, trunk = false, mane = false, stripes = false, tail = true, hat = false;
};

enum class PropKind { None, Tree, Rock, Bush, Grass, Water };

// The creature look for a kind name ("deer stag", "lion", "hunter"...), or the
// look of the first kind named in `text` (an object name such as "Zebra(3)").
[[nodiscard]] const CreatureLook* lookForText(std::string_view text);
// A prop by the words of its object's name (tree, acacia, rock, boulder, bush,
// grass, water).
[[nodiscard]] PropKind propForText(std::string_view text);
[[nodiscard]] engine::Color hexColor(unsigned rgb, float alpha = 1.0f);

}  // namespace savanna::desktop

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

enum class Coat { Plain, Stripes, Spots, Patches };

// A creature's build in metres, what the renderer draws from.
struct Body {
  std::string kind;
  bool upright = false;
  engine::Color body{0.78f, 0.6f, 0.32f, 1};
  engine::Color accent{0.48f, 0.31f, 0.13f, 1};
  Coat coat = Coat::Plain;
  float length = 1.5f;  // nose to rump
  float width = 0.5f;
  float shoulder = 1.0f;  // height at the shoulder (the top of the head for upright builds)
  float legs = 0.5f;
  float head = 0.35f;
  float tail = 0.4f;
  bool horns = false, antlers = false, tusks = false, trunk = false, mane = false, hat = false;
};

// A build guessed from a kind's look and the height of its collider.
[[nodiscard]] Body bodyFromGuess(const CreatureLook& look, float height);

// The creature look for a kind name ("deer stag", "lion", "hunter"...), or the
// look of the first kind named in `text` (an object name such as "Zebra(3)").
[[nodiscard]] const CreatureLook* lookForText(std::string_view text);
// A prop by the words of its object's name (tree, acacia, rock, boulder, bush,
// grass, water).
[[nodiscard]] PropKind propForText(std::string_view text);
[[nodiscard]] engine::Color hexColor(unsigned rgb, float alpha = 1.0f);

}  // namespace savanna::desktop

// How the world's things look when the content does not say: the palette of
// the landscape, a prop by the words of its name, and a creature kind guessed
// from an object's name (its build then comes from the look code).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "scenes/Content.h"

namespace savanna::desktop {

struct CreatureLook {
  std::string kind;
  content::BodyPlan plan = content::BodyPlan::HoofedRunner;
  uint32_t features = 0;
  engine::Color body{0.78f, 0.6f, 0.32f, 1};
  engine::Color accent{0.48f, 0.31f, 0.13f, 1};
  content::Pattern pattern = content::Pattern::Plain;
  float length = 1.6f;  // body length over height
  float bulk = 0.45f;   // body width over height
  bool horns = false, antlers = false, tusks = false, trunk = false, mane = false;
};

enum class PropKind { None, Tree, Rock, Bush, Grass, Water };

// The content look of a guessed kind whose collider is `height` tall.
[[nodiscard]] content::Look lookFromGuess(const CreatureLook& look, float height);

// The creature look for a kind name ("deer stag", "lion", "hunter"...), or the
// look of the first kind named in `text` (an object name such as "Zebra(3)").
[[nodiscard]] const CreatureLook* lookForText(std::string_view text);
// A prop by the words of its object's name (tree, acacia, rock, boulder, bush,
// grass, water).
[[nodiscard]] PropKind propForText(std::string_view text);
[[nodiscard]] engine::Color hexColor(unsigned rgb, float alpha = 1.0f);

}  // namespace savanna::desktop

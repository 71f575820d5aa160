// A creature's build in metres and colours: the content's look data read
// through its body plan's proportions, the one place the look code asks what
// a kind is shaped like.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Math.h"
#include "scenes/Content.h"

namespace savanna::look {

using content::BodyPlan;
using content::Pattern;

struct CreatureSpec {
  std::string model;  // "zebra", "lion", ...
  BodyPlan plan = BodyPlan::HoofedRunner;
  uint32_t features = 0;  // content::LookFeature bits
  Pattern pattern = Pattern::Plain;
  engine::Color body, accent, belly, hoof, horn;
  bool horns = false, antlers = false, tusks = false, trunk = false, mane = false;

  // Sizes, metres.
  float length = 1.5f;  // nose to rump
  float height = 1.0f;  // top of the back at the shoulder (top of the head when upright)
  float width = 0.5f;
  float headSize = 0.3f;
  float tailLength = 0.4f;
  // Derived from the plan.
  float torsoLength = 0.8f;
  float bodyDepth = 0.4f;  // chest top to belly
  float hipHeight = 1.0f;  // back height at the rump over shoulder height
  float neckLength = 0.3f;
  float neckAngle = 40;   // degrees above the horizontal
  float headPitch = -30;  // the head's angle to the neck
  float legThickness = 0.1f;
  float frontLegLength = 1.0f;  // for the primate: arms to the knuckles
  bool upright = false;         // two legs (the human)
  bool knuckleWalk = false;     // the primate: on arms and legs

  [[nodiscard]] bool has(uint32_t feature) const { return (features & feature) != 0; }
};

[[nodiscard]] CreatureSpec specFromLook(const content::Look& look, const std::string& model);

}  // namespace savanna::look

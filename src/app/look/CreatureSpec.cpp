/*
 * Maps a kind's look data to a build in metres and colours. Sizes and flags the look gives are
 * copied across; a row of ratios chosen by body plan then turns length, height and head size into
 * torso, chest, neck and leg measures. Features adjust some of these results afterwards, so the
 * order of the steps matters. Nothing is kept between calls.
 */
#include "app/look/CreatureSpec.h"

#include <algorithm>

namespace savanna::look {

namespace {

engine::Color hex(unsigned rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
          1};
}

engine::Color lighter(engine::Color c, float t) {
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, 1};
}

}  // namespace

CreatureSpec specFromLook(const content::Look& l, const std::string& model) {
  CreatureSpec s;
  s.model = model;
  s.plan = l.plan;
  s.features = l.features;
  s.pattern = l.pattern;
  s.body = l.body;
  s.accent = l.accent;
  s.belly = s.has(content::kWhiteBelly) ? hex(0xEFE6D6) : lighter(l.body, 0.18f);
  s.hoof = hex(0x2E2A26);
  s.horn = hex(0xD8CFC0);
  s.horns = l.horns;
  s.antlers = l.antlers;
  s.tusks = l.tusks;
  s.trunk = l.trunk;
  s.mane = l.mane;
  s.length = l.length;
  s.height = l.height;
  s.width = l.width;
  s.headSize = l.headSize;
  s.tailLength = l.tailLength;
  s.upright = l.plan == BodyPlan::Human;
  s.knuckleWalk = l.plan == BodyPlan::Primate;
  const float h = l.height;
  // Per plan: how much of the length is trunk, how deep the chest, how the
  // neck and head are carried.
  struct Proportions {
    float torso, depth, hip, neck, neckAngle, headPitch, leg;
  };
  // A row gives its values in the order the struct declares them, so reordering the fields
  // silently changes the rows' meaning.
  Proportions p{};
  switch (l.plan) {
    case BodyPlan::BigCat:
      p = {0.56f, 0.42f, 0.96f, 0.55f, 28, -22, 0.11f};
      break;
    case BodyPlan::HoofedRunner:
      p = {0.5f, 0.42f, 1.0f, 1.15f, 52, -62, 0.075f};
      break;
    case BodyPlan::HeavyGrazer:
      p = {0.62f, 0.6f, 0.98f, 0.55f, 12, -60, 0.13f};
      break;
    case BodyPlan::Pachyderm:
      p = {0.6f, 0.55f, 0.94f, 0.3f, 8, -35, 0.14f};
      break;
    case BodyPlan::PigLike:
      p = {0.7f, 0.58f, 1.0f, 0.2f, 5, -12, 0.11f};
      break;
    case BodyPlan::Primate:
      p = {0.42f, 0.5f, 0.55f, 0.25f, 55, -45, 0.13f};
      break;
    case BodyPlan::Bear:
      p = {0.6f, 0.52f, 0.92f, 0.45f, 8, -15, 0.15f};
      break;
    case BodyPlan::Human:
      p = {0.3f, 0.3f, 1.0f, 0.25f, 90, -90, 0.065f};
      break;
  }
  s.torsoLength = l.length * p.torso;
  // What the legs leave of the height, but at least 34% of it, scaled by the plan's depth against
  // 0.5. A hoofed runner 1 m high on 0.9 m legs gets 0.34 * 0.84 = 0.286, which the clamp below
  // lifts to 0.3.
  s.bodyDepth = std::max(h - l.legLength, h * 0.34f) * (p.depth / 0.5f);
  s.bodyDepth = std::clamp(s.bodyDepth, h * 0.3f, h * (l.plan == BodyPlan::PigLike ? 0.7f : 0.62f));
  // This replaces the depth worked out above, so a primate's leg length has no say in it.
  if (l.plan == BodyPlan::Primate) s.bodyDepth = h * 0.36f;
  s.hipHeight = p.hip;
  s.neckLength = l.headSize * p.neck * (l.plan == BodyPlan::HoofedRunner ? 1.6f : 1.4f);
  // Small sturdy grazers carry their heads on short necks.
  if (s.has(content::kFleece) || s.has(content::kBeard)) {
    s.neckLength *= s.has(content::kFleece) ? 0.4f : 0.55f;
    s.neckAngle = 38;
  }
  s.neckAngle = p.neckAngle;
  s.headPitch = p.headPitch;
  // The floor keeps small kinds from getting threadlike legs: a runner 0.4 m high would come to
  // 0.03.
  s.legThickness = std::max(0.035f, h * p.leg);
  if (l.plan == BodyPlan::HoofedRunner && s.has(content::kFleece)) s.legThickness *= 0.8f;
  s.frontLegLength = h;
  return s;
}

}  // namespace savanna::look

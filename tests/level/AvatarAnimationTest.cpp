#include "level/AvatarAnimation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "level/BearAnimations.h"
#include "level/GorillaAnimations.h"
#include "level/LionAnimation.h"
#include "level/RhinocerosAnimations.h"
#include "level/TigerAnimations.h"
#include "level/WhiteTigerAnimations.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"

using namespace engine;
using namespace savanna;

namespace {

enum class Avatar { Gorilla, Lion, Rhinoceros, Tiger, WhiteTiger, Bear };

struct Case {
  Avatar avatar;
  bool grounded;
  float v, h;
  float modelHeight;     // world height of the object carrying the clips
  const char* expected;  // clip playing after the frame; "Start" when no rule held
};

// One frame of an avatar standing on (or hovering over) the ground with the
// joystick at (h, v); returns the clip playing afterwards.
std::string runFrame(const Case& c, bool* loggedGroundedFalse) {
  Engine e;
  if (c.grounded) {
    Object* floor = e.createObject("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->setSize({20, 1, 20});
  }
  Object* root = e.createObject("Avatar");
  root->transform().setPosition({0, 0.01f, 0});
  auto* cc = root->addComponent<CharacterController>();
  cc->setRadius(0.4f);
  cc->setHeight(1.8f);
  cc->setCenter({0, 0.9f, 0});
  Object* model = e.createObject("Model", root);
  auto* anim = model->addComponent<Animation>();
  for (const char* clip :
       {"Start", "Walk", "Run", "Idle", "Jump", "Walk Back", "IdleBreathe", "GetHit", "WalkBack",
        "Attack Head Right", "Attack Head Left", "walk", "run", "idle", "jump"}) {
    anim->addClip(clip, 1.0, true);
  }
  anim->play("Start");
  switch (c.avatar) {
    case Avatar::Gorilla:
      root->addComponent<GorillaAnimations>();
      break;
    case Avatar::Lion:
      root->addComponent<LionAnimation>();
      break;
    case Avatar::Rhinoceros:
      root->addComponent<RhinocerosAnimations>();
      break;
    case Avatar::Tiger:
      root->addComponent<TigerAnimations>();
      break;
    case Avatar::WhiteTiger:
      root->addComponent<WhiteTigerAnimations>();
      break;
    case Avatar::Bear:
      root->addComponent<BearAnimations>();
      break;
  }
  cc->move({0, -0.1f, 0});
  EXPECT_EQ(cc->isGrounded(), c.grounded);
  Vec3 at = model->transform().position();
  model->transform().setPosition({at.x, c.modelHeight, at.z});
  Input& input = Input::of(e);
  input.setAxis("Vertical", c.v);
  input.setAxis("Horizontal", c.h);
  Log::Capture log;
  e.step(1.0 / 60.0);
  if (loggedGroundedFalse) *loggedGroundedFalse = log.contains("Grounded false");
  return anim->currentClip();
}

}  // namespace

TEST(AvatarAnimation, ClipRules) {
  using A = Avatar;
  const float kLow = 0.3f;  // a model height outside the tigers' airborne band
  const Case cases[] = {
      // The thresholds are strict and every axis test is exact.
      {A::Gorilla, true, 0.5f, 0, kLow, "Walk"},
      {A::Gorilla, true, 0.9f, 0, kLow, "Run"},
      {A::Gorilla, true, 0.75f, 0, kLow, "Start"},  // neither walk nor run
      {A::Gorilla, true, 0.74999f, 0, kLow, "Walk"},
      {A::Gorilla, true, 0.75001f, 0, kLow, "Run"},
      {A::Gorilla, true, 0, 0, kLow, "Idle"},
      {A::Gorilla, true, 0, 1, kLow, "Walk"},   // turning right
      {A::Gorilla, true, 0, -1, kLow, "Walk"},  // turning left
      {A::Gorilla, true, -1, 0, kLow, "Walk Back"},
      {A::Gorilla, true, -0.5f, 0.5f, kLow, "Start"},  // backwards and sideways: no rule
      {A::Gorilla, true, 1e-7f, 0, kLow, "Walk"},      // not zero: no idle
      {A::Gorilla, false, 0.5f, 0, kLow, "Jump"},      // airborne whatever the stick says
      {A::Gorilla, false, 0, 0, kLow, "Jump"},
      {A::Lion, true, 0, 0, kLow, "IdleBreathe"},
      {A::Lion, true, -1, 0, kLow, "WalkBack"},
      {A::Lion, false, 0.9f, 0, kLow, "GetHit"},
      {A::Rhinoceros, true, 0, 1, kLow, "Attack Head Right"},
      {A::Rhinoceros, true, 0, -1, kLow, "Attack Head Left"},
      {A::Rhinoceros, true, 0.75f, 0, kLow, "Start"},
      {A::Rhinoceros, true, 0, 1e-7f, kLow, "Attack Head Right"},  // not zero: no idle
      {A::Rhinoceros, true, -1, -1e-7f, kLow, "Start"},            // not zero: not backwards
      {A::Rhinoceros, false, 0.5f, 0, kLow, "Start"},              // no airborne rule
      // The tiger's height rule comes last and ignores grounded.
      {A::Tiger, true, 0.5f, 0, 1.5f, "Jump"},  // "Walk" then "Jump": the last wins
      {A::Tiger, true, 0.5f, 0, 3.0f, "Walk"},
      {A::Tiger, true, 0.5f, 0, 1.02f, "Walk"},  // strict bounds
      {A::Tiger, true, 0.5f, 0, 2.9f, "Walk"},
      {A::Tiger, false, 0, 0, 2.0f, "Jump"},
      {A::Tiger, false, 0, 0, kLow, "Start"},
      {A::Tiger, true, -1, 0, kLow, "Walk"},
      {A::WhiteTiger, true, 0.5f, 0, kLow, "walk"},
      {A::WhiteTiger, true, 0, 0, kLow, "idle"},
      {A::WhiteTiger, true, -1, 0, kLow, "Walk"},  // its one capitalised clip
      {A::WhiteTiger, true, 0.9f, 0, 1.5f, "jump"},
      {A::Bear, true, 0.5f, 0, 1.5f, "Start"},  // no rules at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "avatar " << static_cast<int>(c.avatar) << " grounded " << c.grounded << " V "
                 << c.v << " H " << c.h << " height " << c.modelHeight);
    bool logged = false;
    EXPECT_EQ(runFrame(c, &logged), c.expected);
    bool heightRule = (c.avatar == A::Tiger || c.avatar == A::WhiteTiger) &&
                      c.modelHeight > 1.02f && c.modelHeight < 2.9f;
    EXPECT_EQ(logged, heightRule) << "\"Grounded false\" goes with the height rule";
  }
}

/*
 * Checks small scene scripts one at a time, each in a bare Engine holding just the objects that
 * script needs. A test places its objects, steps the engine by hand and reads the resulting
 * transform, cursor state or anchors. Several go on stepping after the first result, to show that
 * a script acts once, or only on a change, and does not repeat itself every frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "level/HideMouse.h"
#include "level/PlayerlookAt.h"
#include "level/SafeArea.h"
#include "level/alignwithground.h"
#include "level/flyingScript.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/RectLayout.h"

using namespace engine;
using namespace savanna;

TEST(alignwithground, TiltsUpOntoTheGroundNormalKeepingTheHeading) {
  struct Case {
    const char* name;
    float slope;  // degrees the ground is tilted about z; NAN for no ground
  };
  for (Case c : {Case{"slope", 20.0f}, Case{"flat", 0.0f}, Case{"no ground", NAN}}) {
    SCOPED_TRACE(c.name);
    Engine e;
    // NAN marks the case without ground and has to be tested with isnan, since it compares unequal
    // even to itself.
    if (!std::isnan(c.slope)) {
      Object* ground = e.createObject("Ground");
      ground->transform().setRotation(Quat::fromEuler(0, 0, c.slope));
      ground->transform().setPosition({0, -0.5f, 0});
      ground->addComponent<BoxCollider>()->setSize({20, 1, 20});
    }
    Object* rock = e.createObject("Rock");
    rock->transform().setPosition({0, 0.6f, 0});
    const Quat start = Quat::fromEuler(0, 35, 0);
    rock->transform().setRotation(start);
    rock->addComponent<SphereCollider>()->setRadius(0.3f);
    // Its own colliders, also those below its origin, are not ground.
    Object* base = e.createObject("Base", rock);
    // This box fills y from 0.1 to 0.3, between the rock's origin and the ground. If it were taken
    // for ground, the slope case would read a flat normal and the case without ground would find
    // one.
    base->transform().setLocalPosition({0, -0.4f, 0});
    base->addComponent<BoxCollider>()->setSize({0.2f, 0.2f, 0.2f});
    auto* align = rock->addComponent<alignwithground>();
    e.step(0.02);
    if (std::isnan(c.slope)) {
      EXPECT_EQ(align->GroundAngle, (Vec3{0, 0, 0}));
      EXPECT_EQ(rock->transform().rotation(), start) << "nothing below: the rotation stays";
      continue;
    }
    Vec3 normal = Quat::fromEuler(0, 0, c.slope) * Vec3::up();
    EXPECT_NEAR(distance(align->GroundAngle, normal), 0.0f, 1e-4);
    EXPECT_NEAR(distance(rock->transform().up(), normal), 0.0f, 1e-4);
    Vec3 heading = rock->transform().forward();
    heading.y = 0;
    // Tilting alone shifts the flattened heading slightly: 35 degrees becomes about 33.3 on the 20
    // degree slope. The 8 degree allowance covers that but not a real turn.
    EXPECT_NEAR(angleBetween(heading, start * Vec3::forward()), 0.0f, 8.0f) << "tilted, not turned";
    e.run(10, 0.02);
    EXPECT_NEAR(distance(rock->transform().up(), normal), 0.0f, 1e-4) << "aligned once";
  }
}

// Runs with and without a Rigidbody, as both must cover the same distance.
TEST(flyingScript, MovesForwardAtTenUnitsASecondWhileWIsHeld) {
  for (bool withBody : {false, true}) {
    SCOPED_TRACE(withBody);
    Engine e;
    Object* o = e.createObject("Flyer");
    o->transform().setRotation(Quat::fromEuler(0, 90, 0));  // forward is +x
    if (withBody) {
      o->addComponent<SphereCollider>();
      o->addComponent<Rigidbody>()->setUseGravity(false);
    }
    o->addComponent<flyingScript>();
    Input& input = Input::of(e);
    e.run(10, 1.0 / 60.0);
    // Ten frames without the key show that nothing moves by itself.
    EXPECT_NEAR(o->transform().position().x, 0.0f, 1e-5);
    input.setKey(Key::W, true);
    e.run(60, 1.0 / 60.0);
    input.setKey(Key::W, false);
    e.run(30, 1.0 / 60.0);
    // 60 frames make one second and 10 units. The 30 frames after release must add nothing beyond
    // the tolerance, which is a little under two frames of travel.
    EXPECT_NEAR(o->transform().position().x, 10.0f, 0.3);
    EXPECT_NEAR(o->transform().position().z, 0.0f, 1e-3);
  }
}

TEST(HideMouse, StartsHiddenAndEscapeToggles) {
  Engine e;
  Input& input = Input::of(e);
  auto* hide = e.createObject("Cursor")->addComponent<HideMouse>();
  auto frame = [&] { e.step(1.0 / 60.0); };
  frame();
  EXPECT_TRUE(hide->MouseToggle);
  EXPECT_EQ(input.cursorLock(), CursorLock::Confined);
  EXPECT_FALSE(input.cursorVisible());
  input.setKey(Key::Escape, true);
  frame();
  EXPECT_FALSE(hide->MouseToggle);
  EXPECT_EQ(input.cursorLock(), CursorLock::None);
  EXPECT_TRUE(input.cursorVisible());
  frame();  // still held: no second toggle
  EXPECT_FALSE(hide->MouseToggle);
  input.setKey(Key::Escape, false);
  // A frame with the key up is needed before the next press can count as a new one.
  frame();
  input.setKey(Key::Escape, true);
  frame();
  EXPECT_TRUE(hide->MouseToggle);
  EXPECT_EQ(input.cursorLock(), CursorLock::Confined);
  EXPECT_FALSE(input.cursorVisible());
}

TEST(PlayerlookAt, TurnsToTheMainCamerasHeadingAndStaysUpright) {
  Engine e;
  Object* cam = e.createObject("Main Camera");
  cam->setTag(Camera::kMainCameraTag);
  cam->addComponent<Camera>();
  // Pitch and roll are non-zero so that copying the camera's whole rotation would fail; just the
  // 30 degrees of yaw may come through.
  cam->transform().setRotation(Quat::fromEuler(20, 30, 5));
  Object* sign = e.createObject("Sign");
  sign->addComponent<PlayerlookAt>();
  e.step(0.02);
  Vec3 euler = sign->transform().eulerAngles();
  EXPECT_NEAR(euler.x, 0.0f, 1e-3);
  EXPECT_NEAR(euler.y, 30.0f, 1e-3);
  EXPECT_NEAR(euler.z, 0.0f, 1e-3);
}

TEST(SafeArea, ReAnchorsWhenTheSafeAreaChangesAndOnlyThen) {
  Engine e;
  e.services().setScreenSize(2000, 1000);
  e.services().setSafeArea({100, 0, 1800, 950});
  Object* panel = e.createObject("Panel");
  auto* rect = panel->addComponent<RectLayout>();
  auto* safe = panel->addComponent<SafeArea>();
  // Anchors are fractions of the screen: 100 / 2000 = 0.05 on the left and (100 + 1800) / 2000 =
  // 0.95 on the right. No step has run yet.
  EXPECT_EQ(rect->anchorMin(), (Vec2{0.05f, 0.0f})) << "applied when created";
  EXPECT_EQ(rect->anchorMax(), (Vec2{0.95f, 0.95f}));
  EXPECT_EQ(safe->LastSafeArea, (Rect{100, 0, 1800, 950}));

  // These values differ from what the safe area gives, so applying it again would show.
  rect->setAnchors({0.2f, 0.2f}, {0.3f, 0.3f});  // someone else moves it
  e.run(3, 0.02);
  EXPECT_EQ(rect->anchorMin(), (Vec2{0.2f, 0.2f})) << "same safe area: nothing applied";

  e.services().setSafeArea({0, 50, 2000, 900});  // the phone turned
  e.step(0.02);
  // 50 / 1000 = 0.05 at the lower edge and (50 + 900) / 1000 = 0.95 at the upper.
  EXPECT_EQ(rect->anchorMin(), (Vec2{0.0f, 0.05f}));
  EXPECT_EQ(rect->anchorMax(), (Vec2{1.0f, 0.95f}));

  e.services().setScreenSize(0, 0);  // no screen: no division by zero
  // The area changes as well, so an unchanged area cannot be the reason that the anchors keep
  // their last values.
  e.services().setSafeArea({0, 0, 10, 10});
  e.step(0.02);
  EXPECT_EQ(rect->anchorMax(), (Vec2{1.0f, 0.95f}));
}

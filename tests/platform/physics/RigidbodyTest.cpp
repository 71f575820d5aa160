/*
 * Runs bodies under gravity, velocities, pushes and moved transforms for a stretch of simulated
 * time, then checks position, speed and rotation. Colliders are put on an object before its
 * Rigidbody, the engine is stepped, and the result is read back from the body, from the object's
 * transform or through a ray. The rendering tests at the end use frame lengths other than the
 * physics step and compare the pose shown with the last simulated one, including for a child
 * object under the body.
 */
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestScene.h"
#include "platform/core/Log.h"
#include "platform/physics/MeshCollider.h"

using namespace engine;
using namespace physicstest;

TEST(Rigidbody, ACapsuleFallsAndComesToRestOnAHeightfield) {
  Engine e;
  auto ground = [](float x, float z) { return 0.5f * std::sin(0.3f * x) * std::cos(0.2f * z); };
  // 21 samples 1 m apart starting at -10 reach +10, so the capsule dropped at x = 1.5, z = 2.5 has
  // ground beneath it.
  makeTerrain(e, {-10, 0, -10}, 21, ground);
  Rigidbody* body = makeCapsuleBody(e, {1.5f, 4, 2.5f});
  runSeconds(e, 3.0);
  Vec3 p = body->position();
  // The ray comes down through the capsule, so the body's own object is ignored; otherwise the ray
  // would report the capsule instead of the ground.
  auto below = PhysicsWorld::of(e).raycast({p.x, 10, p.z}, {0, -1, 0}, 20, kAllLayers,
                                           TriggerQuery::Collide, &body->object());
  ASSERT_TRUE(below);
  // Half the capsule's height of 1.2, which includes its round ends; the tolerance leaves room for
  // the slope.
  EXPECT_NEAR(p.y - below->point.y, 0.6f, 0.05) << "the capsule's bottom rests on the ground";
  EXPECT_LT(body->velocity().length(), 0.05f);
  EXPECT_NEAR(body->rotation().euler().x, 0.0f, 0.01) << "the tilt lock keeps it upright";
}

TEST(Rigidbody, AKinematicBodyIgnoresGravityButFollowsItsTransform) {
  Engine e;
  Rigidbody* body = makeCapsuleBody(e, {0, 5, 0});
  body->setKinematic(true);
  runSeconds(e, 1.0);
  // Compared exactly: a kinematic body must not drift at all in one second of steps.
  EXPECT_EQ(body->position(), (Vec3{0, 5, 0}));
  body->transform().setPosition({3, 5, 0});
  e.step(kStep);
  auto hit = PhysicsWorld::of(e).raycast({3, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Capsule");

  // Back to dynamic: now it falls.
  body->setKinematic(false);
  runSeconds(e, 0.2);
  EXPECT_LT(body->position().y, 5.0f);
}

TEST(Rigidbody, ForceModes) {
  struct Case {
    ForceMode mode;
    // Force gives 10 / 2 · 0.02 = 0.1, Acceleration 10 · 0.02 = 0.2, Impulse 10 / 2 = 5 and
    // VelocityChange 10. Mass counts in the first and third, the step length in the first two.
    float expectedSpeed;  // after one 0.02 s step, mass 2, push of 10
  };
  const Case cases[] = {
      {ForceMode::Force, 10.0f / 2.0f * 0.02f},
      {ForceMode::Acceleration, 10.0f * 0.02f},
      {ForceMode::Impulse, 10.0f / 2.0f},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Engine e;
    Object* o = e.createObject("Ball");
    o->addComponent<SphereCollider>();
    auto* body = o->addComponent<Rigidbody>();
    body->setMass(2.0f);
    body->setUseGravity(false);
    body->addForce({10, 0, 0}, c.mode);
    e.step(kStep);
    EXPECT_NEAR(body->velocity().x, c.expectedSpeed, 1e-4);
    // No push is added for this step; a Force that stayed on would raise the speed from 0.1 to
    // 0.2.
    e.step(kStep);
    EXPECT_NEAR(body->velocity().x, c.expectedSpeed, 1e-4) << "a push lasts one step";
  }
}

TEST(Rigidbody, TransformsStayInStepBothWays) {
  Engine e;
  makeFloor(e);
  Rigidbody* body = makeCapsuleBody(e, {0, 0.6f, 0});
  body->setVelocity({2, 0, 0});
  runSeconds(e, 0.5);
  EXPECT_GT(body->transform().position().x, 0.5f) << "the body writes its transform";

  // A script moving the transform teleports the body, which keeps its velocity.
  body->setVelocity({0, 0, 0});
  body->transform().setPosition({-5, 0.6f, 4});
  // Set after the transform was moved and before the step, so the teleport must not wipe it. One
  // step at 1 m/s adds 0.02, which gives z = 4.02.
  body->setVelocity({0, 0, 1});
  e.step(kStep);
  EXPECT_NEAR(body->position().x, -5.0f, 0.01);
  EXPECT_NEAR(body->position().z, 4.02f, 0.01);

  // A static collider moved by a script is found where it went.
  BoxCollider* wall = makeBox(e, {0, 1, 10}, {2, 2, 1});
  wall->transform().setPosition({8, 1, 10});
  e.step(kStep);
  EXPECT_TRUE(PhysicsWorld::of(e).raycast({8, 1, 0}, {0, 0, 1}, 20));
  // The old place must be empty: a static body that stayed behind would still stop this ray.
  EXPECT_FALSE(PhysicsWorld::of(e).raycast({0, 1, 0}, {0, 0, 1}, 20));
}

TEST(Rigidbody, GravitySwitchAndLocks) {
  Engine e;
  Rigidbody* floating = makeCapsuleBody(e, {0, 5, 0});
  floating->setUseGravity(false);
  floating->setAngularVelocity({4, 0, 0});
  runSeconds(e, 0.5);
  EXPECT_NEAR(floating->position().y, 5.0f, 1e-4);
  EXPECT_NEAR(floating->rotation().euler().x, 0.0f, 1e-3) << "tilt is locked";
  floating->setAngularVelocity({0, 2, 0});
  runSeconds(e, 0.5);
  // 2 rad/s for 0.5 s is 1 rad, about 57.3 degrees, the unit in which Euler angles are given.
  EXPECT_NEAR(floating->rotation().euler().y, 57.3f, 2.0) << "turning about the vertical is free";
  floating->setUseGravity(true);
  runSeconds(e, 0.5);
  // Half a second of free fall covers about ½ · 9.81 · 0.25 ≈ 1.23 m, from 5 to roughly 3.8.
  EXPECT_LT(floating->position().y, 4.0f);
}

// Returns how far a crate launched at 4 m/s has moved after one second. Each call builds a new
// engine, so the two runs share nothing.
TEST(Rigidbody, FrictionDecidesHowFarASlidingBoxGoes) {
  auto slide = [](float friction) {
    Engine e;
    makeFloor(e)->setFriction(0.6f, 0.6f);
    Object* o = e.createObject("Crate");
    o->transform().setPosition({0, 0.5f, 0});
    auto* box = o->addComponent<BoxCollider>();
    box->setFriction(friction, friction);
    auto* body = o->addComponent<Rigidbody>();
    // With rotation locked the crate cannot tip, so friction alone decides the distance.
    body->setConstraints(kFreezeRotation);
    body->setVelocity({4, 0, 0});
    runSeconds(e, 1.0);
    return body->position().x;
  };
  // With nothing slowing it, 4 m/s for 1 s gives 4 m.
  EXPECT_NEAR(slide(0.0f), 4.0f, 0.1) << "a frictionless side makes the contact frictionless";
  // Coefficients multiply (0.36): it stops after v²/(2·μ·g) ≈ 2.27 m.
  EXPECT_NEAR(slide(0.6f), 2.27f, 0.2);
}

TEST(Rigidbody, AStaticTriangleMeshIsGroundButNeverPartOfADynamicBody) {
  Engine e;
  Object* ramp = e.createObject("Ramp");
  ramp->transform().setPosition({0, 1, 0});
  auto* mesh = ramp->addComponent<MeshCollider>();
  // Two triangles share the diagonal from vertex 0 to vertex 2, both wound so that their normals
  // point up.
  ASSERT_TRUE(mesh->setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2}));
  Rigidbody* body = makeCapsuleBody(e, {1, 4, 1});
  runSeconds(e, 2.0);
  // The ramp's height of 1 plus half the capsule's height, 0.6.
  EXPECT_NEAR(body->position().y, 1.6f, 0.05) << "resting on the mesh at y = 1";

  Object* crate = e.createObject("Crate");
  // The ramp ends at x = 5, so nothing lies under the crate and it is free to fall.
  crate->transform().setPosition({20, 5, 0});
  crate->addComponent<MeshCollider>()->setMesh(mesh->vertices(), mesh->indices());
  crate->addComponent<BoxCollider>();
  {
    Log::Capture log;
    // Added inside the capture, which stays open over the steps too, so the message is caught
    // whether it comes now or during the run.
    crate->addComponent<Rigidbody>();
    runSeconds(e, 0.5);
    EXPECT_TRUE(log.contains("triangle mesh"));
  }
  EXPECT_LT(crate->transform().position().y, 5.0f) << "the box still makes it a falling body";
}

namespace {

// A body gliding along +x at 3 m/s with nothing in its way.
struct Glider {
  // Declared first, because the constructor creates the objects in it and the pointers below refer
  // to them.
  Engine e;
  Rigidbody* body = nullptr;
  Object* mesh = nullptr;  // a child, as a model under its body
  Glider() {
    Object* o = e.createObject("Glider");
    o->addComponent<SphereCollider>()->setRadius(0.3f);
    body = o->addComponent<Rigidbody>();
    body->setUseGravity(false);
    // Without drag the speed stays at 3 m/s, which the expected advance of 3 · frame relies on.
    body->setDrag(0.0f);
    body->setVelocity({3, 0, 0});
    mesh = e.createObject("Mesh", o);
    mesh->transform().setLocalPosition({0, 1, 0});
  }
};

TEST(RigidbodyRendering, ThePoseShownAdvancesEveryFrameAtAnyFrameRate) {
  // None of these is a multiple of the 0.02 s physics step. At 1/144 s many frames run no step,
  // and at 1/30 s some run two, yet the pose shown has to advance evenly.
  for (const double frame : {1.0 / 60.0, 1.0 / 144.0, 1.0 / 30.0}) {
    SCOPED_TRACE(::testing::Message() << "frame " << frame);
    Glider g;
    g.e.run(10, frame);
    float last = g.body->renderPosition().x;
    for (int i = 0; i < 60; ++i) {
      g.e.step(frame);
      const float shown = g.body->renderPosition().x;
      // Each frame shows the motion of one frame's worth of time.
      EXPECT_NEAR(shown - last, 3.0 * frame, 0.15 * 3.0 * frame) << "frame " << i;
      last = shown;
      // The simulation itself is untouched: the transform is the last physics state.
      EXPECT_FLOAT_EQ(g.body->transform().position().x, g.body->position().x);
      // The pose shown may trail the last physics state but not run past it; the small allowance
      // is for rounding.
      EXPECT_LE(shown, g.body->position().x + 1e-4f) << "never ahead of the simulation";
      // A model under the body moves with the pose shown.
      EXPECT_NEAR(Rigidbody::renderedPosition(*g.mesh).x, shown, 1e-4f);
      // The child sits 1 m above its parent, so its rendered height must be the body's rendered
      // height plus 1.
      EXPECT_NEAR(Rigidbody::renderedPosition(*g.mesh).y, g.body->renderPosition().y + 1.0f, 1e-4f);
    }
  }
}

TEST(RigidbodyRendering, ATeleportIsShownAtOnceWithoutASmear) {
  Glider g;
  // Seven frames last about 0.117 s, which is no whole number of 0.02 s steps, so the teleport
  // comes while the pose shown is between two states.
  g.e.run(7, 1.0 / 60.0);
  g.body->transform().setPosition({50, 0, 0});
  // Read before any step: the new place must show at once.
  EXPECT_FLOAT_EQ(g.body->renderPosition().x, 50.0f);
  g.e.step(1.0 / 60.0);
  EXPECT_GE(g.body->renderPosition().x, 50.0f);
  // One frame moves the body about 0.05 m. A blend with the place it left would show a value far
  // below 50.
  EXPECT_LT(g.body->renderPosition().x, 50.2f);
}

}  // namespace

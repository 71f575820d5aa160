#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

void expectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Same rotation (either sign of the quaternion).
void expectSameRotation(Quat a, Quat b, const char* what) {
  EXPECT_LT(angleBetween(a, b), 0.05f) << what;
}

}  // namespace

TEST(Transforms, WorldPositionsComposeEveryLevel) {
  struct Case {
    const char* name;
    Vec3 grandScale, parentEuler, parentPos, childLocal, world;
  };
  const Case cases[] = {
      // The grandparent's stretch along x acts on the parent's axes, after the
      // parent's turn, not on the child's own offset.
      {"stretched grandparent, turned parent",
       {2, 1, 1},
       {0, 90, 0},
       {0, 0, 0},
       {1, 0, 0},
       {0, 0, -1}},
      {"stretch along the turned axis", {1, 1, 3}, {0, 90, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, -3}},
      {"the parent's offset is stretched too",
       {2, 1, 1},
       {0, 0, 0},
       {1, 0, 0},
       {0, 1, 0},
       {2, 1, 0}},
      {"a grandparent's scale reaches the grandchild",
       {2, 2, 2},
       {0, 0, 0},
       {0, 0, 1},
       {0, 0, 1},
       {0, 0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    Object* grand = e.createObject("Grand");
    grand->transform().setLocalScale(c.grandScale);
    Object* parent = e.createObject("Parent", grand);
    parent->transform().setLocalEulerAngles(c.parentEuler);
    parent->transform().setLocalPosition(c.parentPos);
    Object* child = e.createObject("Child", parent);
    child->transform().setLocalPosition(c.childLocal);
    expectNear(child->transform().position(), c.world, "position");
    expectNear(parent->transform().transformPoint(c.childLocal), c.world, "transformPoint");
    expectNear(parent->transform().localToWorldMatrix().multiplyPoint(c.childLocal), c.world,
               "matrix");
    expectNear(parent->transform().inverseTransformPoint(c.world), c.childLocal, "inverse");
    child->transform().setPosition(c.world);
    expectNear(child->transform().localPosition(), c.childLocal, "setPosition round trip");
  }
}

// A parent that is both stretched and turned (a prop placed with a scale and a
// heading): its child's offset is stretched along the parent's own axes first,
// then turned with them.
TEST(Transforms, AChildOfAStretchedAndTurnedParentIsPlacedInTheParentsFrame) {
  Engine e;
  Object* prop = e.createObject("Prop");
  prop->transform().setLocalPosition({1, 2, 3});
  prop->transform().setLocalEulerAngles({0, 90, 0});  // +z turns to +x, +x to -z
  prop->transform().setLocalScale({2, 1, 3});
  Object* child = e.createObject("Child", prop);
  child->transform().setLocalPosition({1, 0, 1});
  child->transform().setLocalEulerAngles({0, 90, 0});
  // (1, 0, 1) stretched to (2, 0, 3), turned to (3, 0, -2), then moved by (1, 2, 3).
  const Vec3 world{4, 2, 1};
  expectNear(child->transform().position(), world, "position");
  expectNear(prop->transform().transformPoint({1, 0, 1}), world, "transformPoint");
  expectNear(prop->transform().inverseTransformPoint(world), {1, 0, 1}, "inverse");
  expectSameRotation(child->transform().rotation(), Quat::fromEuler(0, 180, 0), "rotation");
  // Three metres along world -z is the prop's turned x axis: 1.5 of its stretched units.
  child->transform().setPosition({1, 2, 0});
  expectNear(child->transform().localPosition(), {1.5f, 0, 0}, "setPosition back into the frame");
}

TEST(Transforms, WorldRotationsComposeAndSurviveAReparent) {
  Engine e;
  Object* parent = e.createObject("Parent");
  parent->transform().setLocalEulerAngles({0, 90, 0});  // yaw
  Object* child = e.createObject("Child", parent);
  child->transform().setLocalEulerAngles({30, 0, 0});  // pitch
  const Quat world = Quat::fromEuler(30, 90, 0);
  expectSameRotation(child->transform().rotation(), world, "parent yaw, then the child's pitch");
  expectNear(child->transform().forward(), world * Vec3::forward(), "forward");

  Object* other = e.createObject("Other");
  other->transform().setLocalEulerAngles({0, -45, 10});
  other->transform().setLocalPosition({5, 0, 0});
  other->transform().setLocalScale({2, 2, 2});
  child->transform().setLocalPosition({0, 1, 2});
  const Vec3 pos = child->transform().position();
  child->setParent(other, true);
  expectSameRotation(child->transform().rotation(), world, "rotation kept by a keep-world move");
  expectNear(child->transform().position(), pos, "position kept by a keep-world move");
  expectNear(child->transform().lossyScale(), Vec3::one(), "scale kept");
  child->setParent(nullptr, true);
  expectSameRotation(child->transform().localRotation(), world, "and back to the root");
}

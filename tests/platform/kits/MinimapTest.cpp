// The minimap's view: the target's place and heading, and the markers within
// its radius placed in a map that turns with the target.
#include "platform/kits/Minimap.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

MinimapMarker* marker(Engine& e, Vec3 at, int kind) {
  Object* o = e.createObject("Marked");
  o->transform().setPosition(at);
  auto* m = o->addComponent<MinimapMarker>();
  m->setKind(kind);
  return m;
}

}  // namespace

TEST(Minimap, ShowsTheMarkersWithinItsRadiusTurnedWithTheTargetsHeading) {
  struct Case {
    const char* name;
    float yaw;
    Vec2 eastMarker;  // where the marker 10 m east of the target appears
  };
  const Case cases[] = {{"facing north", 0.0f, {10.0f / 50.0f, 0.0f}},
                        {"facing east", 90.0f, {0.0f, 10.0f / 50.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    Object* player = e.createObject("Player");
    player->transform().setPosition({100, 0, 100});
    player->transform().setRotation(Quat::fromEuler(0, c.yaw, 0));
    player->addComponent<MinimapMarker>();  // the target's own marker is not a blip
    auto* map = e.createObject("Map")->addComponent<Minimap>();
    map->setTarget(player);
    map->setRadius(50.0f);
    marker(e, {110, 0, 100}, 3);
    marker(e, {100, 5, 160}, 4);  // beyond the radius
    MinimapMarker* hidden = marker(e, {90, 0, 100}, 5);
    hidden->object().setActive(false);
    e.run(1, 0.02);
    const MinimapView& v = map->view();
    ASSERT_TRUE(v.hasTarget);
    EXPECT_NEAR(v.targetHeading, c.yaw, 0.01f);
    ASSERT_EQ(v.blips.size(), 1u);
    EXPECT_EQ(v.blips[0].kind, 3);
    EXPECT_NEAR(v.blips[0].offset.x, 10.0f, 1e-4f);
    EXPECT_NEAR(v.blips[0].mapPosition.x, c.eastMarker.x, 1e-4f);
    EXPECT_NEAR(v.blips[0].mapPosition.y, c.eastMarker.y, 1e-4f);
    hidden->object().setActive(true);
    e.run(1, 0.02);
    EXPECT_EQ(map->view().blips.size(), 2u);
  }
}

TEST(Minimap, WithoutATargetThereIsNothingToDraw) {
  Engine e;
  marker(e, {1, 0, 1}, 1);
  auto* map = e.createObject("Map")->addComponent<Minimap>();
  Object* player = e.createObject("Player");
  map->setTarget(player);
  e.destroy(player);
  e.run(2, 0.02);
  EXPECT_FALSE(map->view().hasTarget);
  EXPECT_TRUE(map->view().blips.empty());
}

// The ground of a level ends somewhere: a character running at its edge stays
// on it rather than falling out of the world (where no animal could be
// reached and a level without a clock would never end).
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "level/GameManager.h"
#include "platform/core/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "scenes/LevelTerrain.h"

namespace scenestest {
namespace {

using savanna::GameManager;

engine::Vec3 flat(engine::Vec3 v) {
  return {v.x, 0, v.z};
}

TEST(LevelEdge, ACharacterSprintingAtEachEdgeStaysOnTheGround) {
  const auto ground = savanna::scenes::groundFor(shippedContent().levels[0].levels[0]);
  const float west = ground->origin.x;
  const float east = west + ground->spacing * static_cast<float>(ground->columns - 1);
  const float south = ground->origin.z;
  const float north = south + ground->spacing * static_cast<float>(ground->rows - 1);

  const struct {
    const char* name;
    engine::Vec3 start, heading;
  } edges[] = {
      {"east", {east - 6.0f, 0, 0}, {1, 0, 0}},
      {"west", {west + 6.0f, 0, 10}, {-1, 0, 0}},
      {"north", {5, 0, north - 6.0f}, {0, 0, 1}},
      {"south", {-5, 0, south + 6.0f}, {0, 0, -1}},
  };
  Game g;
  toFirstLevel(g);
  g.frames(30);
  GameManager* game = GameManager::Instance();
  ASSERT_TRUE(game && game->PlayerObject);
  engine::Object& player = *game->PlayerObject;
  auto* body = player.getComponent<engine::Rigidbody>();
  ASSERT_TRUE(body);
  engine::Input& input = engine::Input::of(g.e);
  for (const auto& edge : edges) {
    SCOPED_TRACE(edge.name);
    const engine::Vec2 xz{edge.start.x, edge.start.z};
    body->setPosition(ground->groundPoint(xz) + engine::Vec3{0, 0.5f, 0});
    body->setVelocity({});
    // Sprint at the edge for five seconds, steering as the joystick does:
    // relative to where the camera looks.
    for (int frame = 0; frame < 300; ++frame) {
      engine::Vec3 fwd = engine::Vec3::forward(), right = engine::Vec3::right();
      if (engine::Camera* cam = engine::Camera::main(g.e)) {
        fwd = flat(cam->object().transform().forward()).normalized();
        right = flat(cam->object().transform().right()).normalized();
      }
      input.setAxis("Vertical", engine::dot(edge.heading, fwd));
      input.setAxis("Horizontal", engine::dot(edge.heading, right));
      input.setButton("Sprint", true);
      g.frames(1);
    }
    const engine::Vec3 at = player.transform().position();
    EXPECT_GT(at.y, ground->heightAt({at.x, at.z}) - 1.0f)
        << "fell off the world at " << at.x << ", " << at.y << ", " << at.z;
    const float past = engine::dot(flat(at) - flat(edge.start), edge.heading);
    EXPECT_GT(past, 3.0f) << "ran up to the edge";
    EXPECT_LT(past, 8.0f) << "and no farther";
  }
  input.setAxis("Vertical", 0);
  input.setAxis("Horizontal", 0);
  input.setButton("Sprint", false);
  EXPECT_EQ(g.errors(), "");
}

}  // namespace
}  // namespace scenestest

// The menu's world under the renderer's afternoon sun: the store's stage and
// the savanna behind the main menu are seen with the sun behind the camera,
// so the models and the herd show their lit side and their shadows fall away.
#include <gtest/gtest.h>

#include "../scenes/GameFixture.h"
#include "app/desktop/WorldRenderer.h"
#include "platform/core/Camera.h"

namespace savanna::desktop {
namespace {

using scenestest::Game;
using scenestest::toMainMenu;

TEST(MenuLight, TheStageAndTheMenuCameraLookAwayFromTheSun) {
  Game g;
  toMainMenu(g);
  const engine::Vec3 sun = WorldRenderer::sunDirection();
  engine::Object* views = g.find("StoreStage/Viewpoints");
  ASSERT_TRUE(views);
  ASSERT_FALSE(views->children().empty());
  // Nearly straight away from the sun (it stands 47 degrees up, so a view
  // looking a little down reaches about -0.75): lit from a grazing angle the
  // models and the herd read as grey shapes.
  for (engine::Object* v : views->children())
    EXPECT_LT(engine::dot(v->transform().forward(), sun), -0.7f) << v->name();
  engine::Camera* cam = engine::Camera::main(g.e);
  ASSERT_TRUE(cam);
  for (int i = 0; i < 12; ++i) {
    g.frames(600);
    EXPECT_LT(engine::dot(cam->transform().forward(), sun), -0.5f)
        << "after " << (i + 1) * 10 << " s on the main menu";
  }
}

}  // namespace
}  // namespace savanna::desktop

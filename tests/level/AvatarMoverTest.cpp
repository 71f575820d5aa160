// An avatar model steered by the joystick: its mover drives the character
// controller, so the avatar's animation sees it grounded where it walks.
#include "level/AvatarMover.h"

#include <gtest/gtest.h>

#include <cmath>

#include "level/GorillaAnimations.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"

using namespace engine;
using namespace savanna;

namespace {

// A world with a floor and one avatar, steered through `input`. The engine is declared first
// because members are initialised in order and `input` is obtained from it.
struct Gorilla {
  Engine e;
  Input& input = Input::of(e);
  Object* root = nullptr;
  CharacterController* cc = nullptr;
  AvatarMover* mover = nullptr;
  Animation* anim = nullptr;

  // `height` is how far the feet start above the floor. The floor's box is 1 m thick and centred
  // at -0.5, so its top is at 0, and the 1.8 m controller centred at 0.9 has its foot at the
  // root's own height.
  explicit Gorilla(float height) {
    Object* floor = e.createObject("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->setSize({100, 1, 100});
    root = e.createObject("Gorilla");
    root->transform().setPosition({0, height, 0});
    cc = root->addComponent<CharacterController>();
    cc->setRadius(0.4f);
    cc->setHeight(1.8f);
    cc->setCenter({0, 0.9f, 0});
    Object* model = e.createObject("Model", root);
    anim = model->addComponent<Animation>();
    for (const char* clip : {"Start", "Walk", "Run", "Idle", "Jump", "Walk Back"}) {
      anim->addClip(clip, 1.0, true);
    }
    // No case here expects this clip, so it would show if no animation rule had acted.
    anim->play("Start");
    root->addComponent<GorillaAnimations>();
    mover = root->addComponentWith<AvatarMover>([](AvatarMover& m) {
      m.walkSpeed = 1.2f;
      m.runSpeed = 5.0f;
    });
  }
  Vec3 at() const { return root->transform().position(); }
};

TEST(AvatarMover, LandsThenWalksAndRunsWhereItIsSteeredStayingGrounded) {
  Gorilla g(2.0f);
  // Ten frames are a sixth of a second, in which a body falling at 9.8 m/s² drops about 0.14 m of
  // the 2 m.
  g.e.run(10, 1.0 / 60.0);
  EXPECT_FALSE(g.cc->isGrounded());
  EXPECT_EQ(g.anim->currentClip(), "Jump") << "airborne while it falls";
  g.e.run(60, 1.0 / 60.0);
  ASSERT_TRUE(g.cc->isGrounded()) << "landed";
  EXPECT_NEAR(g.at().y, 0.0f, 0.05f);
  EXPECT_EQ(g.anim->currentClip(), "Idle");

  struct Case {
    float v;
    float speed;  // m/s along the heading (+z)
    const char* clip;
  };
  // Below the run threshold the walk speed scales with the stick.
  const Case cases[] = {{0.5f, 1.2f * 0.5f / 0.75f, "Walk"},
                        {1.0f, 5.0f, "Run"},
                        {-1.0f, -1.2f, "Walk Back"},
                        {0.0f, 0.0f, "Idle"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    g.input.setAxis("Vertical", c.v);
    // Six frames to settle at the new stick position before the measurement starts.
    g.e.run(6, 1.0 / 60.0);
    const Vec3 from = g.at();
    int airborne = 0;
    for (int i = 0; i < 60; ++i) {
      g.e.step(1.0 / 60.0);
      if (!g.cc->isGrounded()) ++airborne;
    }
    EXPECT_EQ(airborne, 0);
    // Sixty frames make one second, so the distance in metres equals the speed: at half stick 1.2
    // * 0.5 / 0.75 = 0.8.
    EXPECT_NEAR(g.at().z - from.z, c.speed, 0.05f);
    EXPECT_NEAR(g.at().x - from.x, 0.0f, 1e-3f);
    EXPECT_EQ(g.anim->currentClip(), c.clip);
  }
}

TEST(AvatarMover, TheSideAxisTurnsItOnTheSpot) {
  Gorilla g(0.0f);
  g.e.run(10, 1.0 / 60.0);
  g.input.setAxis("Horizontal", 1.0f);
  g.e.run(30, 1.0 / 60.0);  // half a second
  EXPECT_NEAR(g.root->transform().eulerAngles().y, 0.5f * g.mover->turnSpeed, 1.0f);
  EXPECT_NEAR(std::hypot(g.at().x, g.at().z), 0.0f, 1e-3f);
  EXPECT_TRUE(g.cc->isGrounded());
  // Walking now goes along the new heading.
  g.input.setAxis("Horizontal", 0.0f);
  g.input.setAxis("Vertical", 1.0f);
  g.e.run(60, 1.0 / 60.0);
  const Vec3 heading = g.root->transform().forward();
  const Vec3 moved = g.at();
  // The avatar turned at the origin, so its position is also its displacement. The cross product
  // with the heading is the sideways drift, and the dot product below is the distance covered,
  // near 5 m for a second at run speed.
  EXPECT_NEAR(moved.x * heading.z - moved.z * heading.x, 0.0f, 0.05f);
  EXPECT_GT(moved.x * heading.x + moved.z * heading.z, 4.0f);
}

}  // namespace

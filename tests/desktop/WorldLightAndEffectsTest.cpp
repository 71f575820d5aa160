// The world's light and the fight's effects under Mesa's software renderer:
// a creature's shadow falls on the ground away from the sun, a pool shows
// beside a creature, and a hunter's shot and a grenade's burst are on screen
// in the frame they happen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/GameContent.h"
#include "app/GameSession.h"
#include "app/desktop/DesktopHost.h"
#include "app/desktop/Gl.h"
#include "app/desktop/WorldRenderer.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/kits/Effects.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "scenes/Appearance.h"

namespace savanna::desktop {
namespace {

using engine::Vec3;

const Vec3 kEye{0, 6, -6};
const Vec3 kLookAt{0, 0, 8};

// A pool of 2 m radius whose surface lies 0.3 m above the flat ground.
const Vec3 kPool{4, 0.3f, 12};
constexpr float kPoolRadius = 2;

// An acacia about 4 m tall.
const Vec3 kTree{-6, 0, 20};

// Flat ground, a camera looking down the +z axis at it, and (when asked) a
// zebra standing at `zebraAt`, the pool and the tree.
app::GameSetup flatWorld(bool zebra, Vec3 zebraAt, bool pool = false) {
  return [=](engine::Engine& e, const std::filesystem::path&, app::GameStart& start, std::string&) {
    e.registerScene("World", [=](engine::Engine& eng) {
      auto* ground = eng.createObject("Ground");
      ground->transform().setPosition({-40, 0, -40});
      ground->addComponent<engine::HeightfieldCollider>()->setHeights(
          81, 81, std::vector<float>(81 * 81, 0.0f));
      if (zebra) {
        auto* z = eng.createObject("Zebra");
        z->transform().setPosition(zebraAt + Vec3{0, 0.7f, 0});
        auto* cap = z->addComponent<engine::CapsuleCollider>();
        cap->setRadius(0.4f);
        cap->setHeight(1.4f);
      }
      if (pool) {
        auto* water = eng.createObject("Water");
        water->transform().setPosition(kPool);
        auto* a = water->addComponent<scenes::Appearance>();
        a->kind = scenes::Appearance::Kind::Water;
        a->scale = kPoolRadius;
        auto* tree = eng.createObject("Tree");
        tree->transform().setPosition(kTree);
        auto* t = tree->addComponent<scenes::Appearance>();
        t->kind = scenes::Appearance::Kind::Tree;
        t->scale = 4;
      }
      auto* cam = eng.createObject("Camera");
      cam->setTag(engine::Camera::kMainCameraTag);
      cam->addComponent<engine::Camera>();
      cam->transform().setPosition(kEye);
      cam->transform().lookAt(kLookAt);
    });
    start.firstScene = "World";
    return true;
  };
}

struct Frame {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  Mat4 viewProj;

  // Luminance at the world point `p` (0..255), or -1 off screen; the
  // brightest and darkest of the pixels within `r` of it.
  [[nodiscard]] std::pair<int, int> around(Vec3 p, int r = 2) const {
    Vec3 ndc = viewProj.transformPoint(p);
    int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(w));
    int y = static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(h));
    int hi = -1, lo = 256;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        int px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        size_t i = (static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)) * 4;
        int l = (rgba[i] * 3 + rgba[i + 1] * 6 + rgba[i + 2]) / 10;
        hi = std::max(hi, l);
        lo = std::min(lo, l);
      }
    return {hi, lo};
  }
  // The colour at the world point `p`, which must be on screen.
  [[nodiscard]] std::array<int, 3> colour(Vec3 p) const {
    Vec3 ndc = viewProj.transformPoint(p);
    int x = std::clamp(static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(w)), 0, w - 1);
    int y = std::clamp(static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(h)), 0, h - 1);
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

class WorldLightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  // Renders a few frames of the world at `quality`; `beforeLast` runs
  // after the frame before the one captured.
  Frame render(bool zebra, std::function<void(engine::Engine&)> beforeLast = {},
               bool pool = false) {
    app::SessionOptions o;
    o.memoryStore = true;
    app::GameSession::OpenError err;
    auto session = app::GameSession::open(o, flatWorld(zebra, zebraAt, pool), err);
    EXPECT_TRUE(session) << err.message;
    Frame f;
    if (!session) return f;
    DesktopOptions d;
    d.screenshot = std::filesystem::path();
    d.frames = 4;
    d.mute = true;
    d.quality = quality;
    d.capture = &f.rgba;
    d.captureWidth = &f.w;
    d.captureHeight = &f.h;
    d.afterFrame = [&](long long frame) {
      if (frame == d.frames - 2 && beforeLast) beforeLast(session->engine());
    };
    std::ostringstream out;
    EXPECT_EQ(runDesktop(*session, d, out), DesktopResult::Ok) << out.str();
    engine::Quat rot = engine::Quat::lookRotation((kLookAt - kEye).normalized());
    f.viewProj =
        Mat4::perspective(60, static_cast<float>(f.w) / static_cast<float>(f.h), 0.2f, 400.0f) *
        Mat4::view(kEye, rot * Vec3::right(), rot * Vec3::up(), rot * Vec3::forward());
    return f;
  }
  Vec3 zebraAt{0, 0, 8};
  std::string quality = "high";
  engine::Log::Capture quiet;
};

TEST_F(WorldLightTest, ACreatureShadowsTheGroundOnTheFarSideFromTheSun) {
  const Vec3 sun = WorldRenderer::sunDirection();
  // Where the sun's ray through the middle of the body (0.8 m up) meets the ground.
  const Vec3 body = zebraAt + Vec3{0, 0.8f, 0};
  const Vec3 shadow = body - sun * (0.8f / sun.y);
  // And a patch of ground as far from the body on the sunny side.
  const Vec3 sunny = zebraAt + Vec3{sun.x, 0, sun.z} * (0.8f / sun.y) * 2.5f;
  Frame with = render(true), without = render(false);
  ASSERT_EQ(with.w, 1280);
  auto [shadowHi, shadowLo] = with.around(shadow, 1);
  auto [bareHi, bareLo] = without.around(shadow, 1);
  ASSERT_GE(shadowHi, 0) << "the shadow's place is on screen";
  EXPECT_LT(shadowHi + 12, bareLo) << "the ground there is darker with the creature in the sun";
  auto [sunnyHi, sunnyLo] = with.around(sunny, 1);
  auto [sunnyBareHi, sunnyBareLo] = without.around(sunny, 1);
  EXPECT_NEAR(sunnyLo, sunnyBareLo, 4) << "the sunny side is lit either way";
  (void)bareHi;
  (void)sunnyHi;
  (void)sunnyBareHi;
  (void)shadowLo;
}

// The creatures are drawn first, with a winding of their own: the water drawn
// after them was once culled away whenever one was in view.
TEST_F(WorldLightTest, TheLowPresetDrawsBlobShadowsUnderACreatureAndATree) {
  quality = "low";
  Frame with = render(true, {}, true), without = render(false);
  // The ground under the creature, where its body seen from the camera does
  // not cover it; and where the sun casts the tree's crown, about 3 m up.
  const Vec3 sun = WorldRenderer::sunDirection();
  const Vec3 underCrown = kTree - Vec3{sun.x, 0, sun.z} * (4 * 0.72f / sun.y);
  for (Vec3 p : {zebraAt + Vec3{0.3f, 0, 0.25f}, underCrown}) {
    auto [blobHi, blobLo] = with.around(p, 1);
    auto [bareHi, bareLo] = without.around(p, 1);
    ASSERT_GE(blobHi, 0);
    EXPECT_LT(blobHi + 12, bareLo) << "a dark blob on the ground at " << p.x << ", " << p.z;
    (void)blobLo;
    (void)bareHi;
  }
}

TEST_F(WorldLightTest, APoolShowsBesideACreatureWithMudAtItsEdge) {
  Frame f = render(true, {}, true);
  ASSERT_EQ(f.w, 1280);
  auto water = f.colour(kPool);
  EXPECT_GT(water[2], water[0] + 10) << "the pool's middle is water, bluer than it is red";
  // The ground at the pool's edge, just past its light rim, is dark mud; farther
  // off it is dry grass.
  auto mud = f.colour(kPool + Vec3{-kPoolRadius * 1.35f, -0.3f, 0});
  auto grass = f.colour(kPool + Vec3{-kPoolRadius * 2.5f, -0.3f, 0});
  EXPECT_GT(grass[0], water[0]);
  EXPECT_LT(mud[0] + 40, grass[0]) << "mud is darker than the grass beyond it";
  EXPECT_GT(mud[0], mud[2]) << "and brown, not water";
}

// The first level as the game builds it: walked toward its pond and turned to
// face it, the character in view, water shows below the horizon.
TEST_F(WorldLightTest, TheFirstLevelsPondShowsBesideThePlayersCharacter) {
  app::SessionOptions o;
  o.memoryStore = true;
  o.contentDir = std::filesystem::path(SAVANNA_SOURCE_DIR) / "content";
  app::GameSession::OpenError err;
  auto session = app::GameSession::open(o, app::shippedGame(), err);
  ASSERT_TRUE(session) << err.message;
  const auto script = std::filesystem::temp_directory_path() /
                      ("savanna-pond-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(script) << "wait-for ConsentCanvas/ConsentPanel/AcceptButton\n"
                           "tap-action StarterScriptConsent.AcceptBtnClicked()\n"
                           "wait-for scene MainMenuUI\n"
                           "tap-action MainUIController.SelectAndLoadBasicMission()\n"
                           "tap-action MainUIController.OpenMenu(\"StartGame\")\n"
                           "wait-for scene GamePlay-Light\n"
                           "wait 3\n"
                           "axis Horizontal -1\n"
                           "wait 4\n"
                           "axis Horizontal 0\n"
                           "drag -300 0\n"
                           "wait 1.5\n";
  Frame f;
  DesktopOptions d;
  d.screenshot = std::filesystem::path();
  d.driveScript = script;
  d.frames = 2;
  d.mute = true;
  d.quality = "high";
  d.capture = &f.rgba;
  d.captureWidth = &f.w;
  d.captureHeight = &f.h;
  std::ostringstream out;
  EXPECT_EQ(runDesktop(*session, d, out), DesktopResult::Ok) << out.str();
  std::filesystem::remove(script);
  ASSERT_EQ(f.w, 1280);
  // Between the horizon and the HUD's lower panels, left of the minimap.
  int watery = 0;
  for (int y = f.h * 52 / 100; y < f.h * 75 / 100; ++y)
    for (int x = 0; x < f.w * 85 / 100; ++x) {
      const size_t i =
          (static_cast<size_t>(y) * static_cast<size_t>(f.w) + static_cast<size_t>(x)) * 4;
      if (f.rgba[i + 2] > f.rgba[i] + 20) ++watery;
    }
  EXPECT_GT(watery, 5000) << "pixels of water in view";
}

TEST_F(WorldLightTest, AShotDrawsItsTracerFromMuzzleToTargetInItsFrame) {
  const Vec3 muzzle{-3, 1.5f, 14}, target{3, 1.0f, 6};
  Frame plain = render(false);
  Frame shot =
      render(false, [&](engine::Engine& e) { engine::Effects::of(e).shot(muzzle, target); });
  for (float t : {0.3f, 0.5f, 0.7f, 0.9f}) {
    Vec3 p = muzzle + (target - muzzle) * t;
    auto [lit, litLo] = shot.around(p);
    auto [bare, bareLo] = plain.around(p);
    EXPECT_GT(lit, bare + 25) << "a bright line " << t * 100 << "% of the way to the target";
    (void)litLo;
    (void)bareLo;
  }
  // Nothing bright beside the line.
  Vec3 off = muzzle + (target - muzzle) * 0.5f + Vec3{0, 1.5f, 0};
  EXPECT_NEAR(shot.around(off).first, plain.around(off).first, 4);
}

TEST_F(WorldLightTest, AGrenadeBurstDrawsItsFlash) {
  const Vec3 at{1, 0, 10};
  Frame plain = render(false);
  Frame burst = render(false, [&](engine::Engine& e) {
    engine::Object* g = e.createObject("Grenade");
    g->transform().setPosition(at);
    engine::Effects::of(e).burst(*g, at, 5.0f);
  });
  const Vec3 centre = at + Vec3{0, 0.6f, 0};
  auto [flash, flashLo] = burst.around(centre, 4);
  auto [bare, bareLo] = plain.around(centre, 4);
  EXPECT_GT(flashLo, bareLo + 30) << "the flash brightens the whole spot";
  EXPECT_GE(flash, 230);
  (void)bare;
}

}  // namespace
}  // namespace savanna::desktop

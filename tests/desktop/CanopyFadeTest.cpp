// A canopy the camera has faded, drawn under Mesa's software renderer: from
// under a tree looking up through its crown, the sky shows through a faded
// crown and not through a whole one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "app/GameSession.h"
#include "app/desktop/DesktopHost.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/ViewOccluder.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "scenes/Appearance.h"

namespace savanna::desktop {
namespace {

// Flat ground, a five-metre tree and a camera under its crown looking up
// through it; the crown drawn at `opacity`.
app::GameSetup underATree(float opacity) {
  return [=](engine::Engine& e, const std::filesystem::path&, app::GameStart& start, std::string&) {
    e.registerScene("World", [=](engine::Engine& eng) {
      auto* ground = eng.createObject("Ground");
      ground->transform().setPosition({-40, 0, -40});
      ground->addComponent<engine::HeightfieldCollider>()->setHeights(
          81, 81, std::vector<float>(81 * 81, 0.0f));
      auto* tree = eng.createObject("Tree");
      tree->addComponent<scenes::Appearance>()->kind = scenes::Appearance::Kind::Tree;
      auto* trunk = tree->addComponent<engine::CapsuleCollider>();
      trunk->setRadius(0.3f);
      trunk->setHeight(5.0f);
      trunk->setCenter({0, 2.5f, 0});
      auto* crown = tree->addComponent<engine::ViewOccluder>();
      crown->seeThrough = true;
      crown->opacity = opacity;
      auto* cam = eng.createObject("Camera");
      cam->setTag(engine::Camera::kMainCameraTag);
      cam->addComponent<engine::Camera>();
      cam->transform().setPosition({1.2f, 1.5f, -0.8f});
      cam->transform().lookAt({1.2f, 9.0f, 0.2f});
    });
    start.firstScene = "World";
    return true;
  };
}

// Pixels as dark as the crown's shaded underside; the sky behind is bright.
int crownPixels(float opacity) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  app::SessionOptions o;
  o.memoryStore = true;
  app::GameSession::OpenError err;
  auto session = app::GameSession::open(o, underATree(opacity), err);
  EXPECT_TRUE(session) << err.message;
  if (!session) return -1;
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  DesktopOptions d;
  // SAVANNA_SCREENSHOTS=DIR keeps the pictures for a person to look at.
  const char* keep = std::getenv("SAVANNA_SCREENSHOTS");
  d.screenshot = keep
                     ? std::filesystem::path(keep) /
                           ("CanopyFade" + std::to_string(static_cast<int>(opacity * 100)) + ".png")
                     : std::filesystem::path();
  d.frames = 3;
  d.mute = true;
  d.capture = &rgba;
  d.captureWidth = &w;
  d.captureHeight = &h;
  std::ostringstream out;
  EXPECT_EQ(runDesktop(*session, d, out), DesktopResult::Ok) << out.str();
  int dark = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    dark += (rgba[i] * 3 + rgba[i + 1] * 6 + rgba[i + 2]) / 10 < 110 ? 1 : 0;
  return dark;
}

TEST(CanopyFade, TheSkyShowsThroughAFadedCrownOnly) {
  engine::Log::Capture quiet;
  const int whole = crownPixels(1.0f), faded = crownPixels(0.25f);
  EXPECT_GT(whole, 1280 * 720 / 3) << "the crown fills the view from under it";
  EXPECT_LT(faded, whole / 2) << "whole " << whole << ", faded " << faded;
  EXPECT_GT(faded, whole / 10) << "a faded crown is still there";
}

}  // namespace
}  // namespace savanna::desktop

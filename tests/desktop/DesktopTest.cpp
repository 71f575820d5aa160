// The desktop host under Mesa's software renderer with SDL's offscreen video
// driver: the world and the UI reach the screen where they should, clicks
// reach buttons, and the audio mixer sums, scales, overlaps and loops voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "app/GameSession.h"
#include "app/desktop/DesktopHost.h"
#include "app/desktop/Mixer.h"
#include "app/desktop/Synth.h"
#include "app/desktop/UrlOpener.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"

namespace savanna::desktop {
namespace {

using engine::Vec2;
using engine::Vec3;

engine::RectLayout* place(engine::Object* o, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto* r = o->addComponent<engine::RectLayout>();
  r->setAnchors(anchor, anchor);
  r->setAnchoredPosition(pos);
  r->setSizeDelta(size);
  return r;
}

// A small level: terrain, a tree, a rock, a zebra, a camera; a canvas with a
// dark panel top-left, a half-filled red bar top-right and an orange button.
app::GameSetup testWorld() {
  return [](engine::Engine& e, const std::filesystem::path&, app::GameStart& start, std::string&) {
    e.registerScene("World", [](engine::Engine& eng) {
      auto* ground = eng.createObject("Ground");
      ground->transform().setPosition({-32, 0, -32});
      std::vector<float> h(65 * 65);
      for (int r = 0; r < 65; ++r)
        for (int c = 0; c < 65; ++c)
          h[static_cast<size_t>(r * 65 + c)] = 0.6f * std::sin(0.2f * c) * std::cos(0.17f * r);
      ground->addComponent<engine::HeightfieldCollider>()->setHeights(65, 65, std::move(h));
      auto* tree = eng.createObject("Acacia Tree");
      tree->transform().setPosition({4, 0, 12});
      tree->addComponent<engine::BoxCollider>()->setSize({0.6f, 4, 0.6f});
      auto* rock = eng.createObject("Rock");
      rock->transform().setPosition({-3, 0.5f, 9});
      rock->addComponent<engine::BoxCollider>()->setSize({1.5f, 1, 1.2f});
      auto* zebra = eng.createObject("Zebra");
      zebra->transform().setPosition({0, 0.7f, 7});
      auto* cap = zebra->addComponent<engine::CapsuleCollider>();
      cap->setRadius(0.4f);
      cap->setHeight(1.4f);
      auto* cam = eng.createObject("Camera");
      cam->setTag(engine::Camera::kMainCameraTag);
      cam->addComponent<engine::Camera>();
      cam->transform().setPosition({0, 3, -2});
      cam->transform().lookAt({0, 0.5f, 9});

      auto* canvasObj = eng.createObject("Canvas");
      canvasObj->addComponent<engine::Canvas>()->setReferenceSize({1280, 720});
      auto* panel = eng.createObject("Panel", canvasObj);
      place(panel, {0, 1}, {170, -80}, {300, 120});
      panel->addComponent<engine::Image>()->setColor({0.23f, 0.16f, 0.1f, 0.95f});
      auto* label = eng.createObject("Label", panel);
      label->addComponent<engine::RectLayout>()->stretchToParent();
      auto* t = label->addComponent<engine::Text>();
      t->setText("Zebra  : 0 / 2");
      t->setFontSize(26);
      t->setColor(engine::Color::white());
      t->setAlignment(engine::TextAlignment::MiddleCenter);
      auto* bar = eng.createObject("HealthBar", canvasObj);
      place(bar, {1, 1}, {-170, -60}, {300, 40});
      auto* fill = bar->addComponent<engine::Image>();
      fill->setColor({0.78f, 0.22f, 0.17f, 1});
      fill->setType(engine::ImageType::Filled);
      fill->setFillAmount(0.5f);
      auto* button = eng.createObject("Play", canvasObj);
      place(button, {0.5f, 0}, {0, 100}, {260, 90});
      button->addComponent<engine::Image>()->setColor({0.91f, 0.54f, 0.17f, 1});
      button->addComponent<engine::Button>()->addOnClick("Test.Play()",
                                                         [&eng] { eng.record("test.play"); });
      // The level HUD's joystick picture, lower left.
      auto* hud = eng.createObject("HUD");
      hud->addComponent<engine::Canvas>()->setReferenceSize({1280, 720});
      auto* controls = eng.createObject("Controls", hud);
      controls->addComponent<engine::RectLayout>()->stretchToParent();
      auto* pad = eng.createObject("Joystick", controls);
      place(pad, {0, 0}, {180, 180}, {240, 240});
      pad->addComponent<engine::Image>()->setColor({0.2f, 0.15f, 0.1f, 0.4f});
    });
    start.firstScene = "World";
    return true;
  };
}

struct Pixels {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  // The pixel at (x, y) from the top-left, in a 1280×720 reference frame.
  [[nodiscard]] std::array<int, 3> at(int x, int y) const {
    size_t i = (static_cast<size_t>(y * h / 720) * static_cast<size_t>(w) +
                static_cast<size_t>(x * w / 1280)) *
               4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    app::SessionOptions o;
    o.memoryStore = true;
    app::GameSession::OpenError err;
    session = app::GameSession::open(o, testWorld(), err);
    ASSERT_TRUE(session) << err.message;
  }
  Pixels shoot(const std::string& script = {}) {
    Pixels p;
    DesktopOptions d;
    // SAVANNA_SCREENSHOTS=DIR keeps the picture for a person to look at.
    const char* keep = std::getenv("SAVANNA_SCREENSHOTS");
    d.screenshot =
        keep ? std::filesystem::path(keep) /
                   (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    ".png")
             : std::filesystem::path();
    d.frames = 3;
    d.mute = true;
    d.capture = &p.rgba;
    d.captureWidth = &p.w;
    d.captureHeight = &p.h;
    std::ostringstream err;
    EXPECT_EQ(runDesktop(*session, d, err), DesktopResult::Ok) << err.str();
    (void)script;
    return p;
  }
  engine::Log::Capture quiet;
  std::unique_ptr<app::GameSession> session;
};

TEST_F(DesktopTest, WorldAndUiAppearWhereTheyShould) {
  Pixels p = shoot();
  ASSERT_EQ(p.w, 1280);
  ASSERT_EQ(p.h, 720);
  auto near = [](std::array<int, 3> c, int r, int g, int b, int tol) {
    return std::abs(c[0] - r) <= tol && std::abs(c[1] - g) <= tol && std::abs(c[2] - b) <= tol;
  };
  // The dark panel top-left, around its label.
  EXPECT_TRUE(near(p.at(40, 40), 59, 41, 26, 25)) << p.at(40, 40)[0] << "," << p.at(40, 40)[1];
  // Its label's white glyphs, sampled from the font atlas over the blended panel.
  int white = 0;
  for (int y = 20; y < 140; ++y)
    for (int x = 20; x < 320; ++x) white += near(p.at(x, y), 255, 255, 255, 30) ? 1 : 0;
  EXPECT_GT(white, 100) << "the label's text is drawn";
  // The health bar: red where filled (left half), the world behind the empty half.
  EXPECT_TRUE(near(p.at(1000, 60), 199, 56, 43, 20));
  EXPECT_FALSE(near(p.at(1200, 60), 199, 56, 43, 20));
  // The orange button bottom-centre.
  EXPECT_TRUE(near(p.at(640, 620), 232, 138, 43, 25));
  // Sky at the top, ground below: the world was drawn, not a blank frame.
  auto sky = p.at(640, 150), ground = p.at(640, 500);
  EXPECT_GT(sky[2], ground[2]) << "the sky is bluer than the ground";
  std::set<uint32_t> colours;
  for (int y = 0; y < 720; y += 16)
    for (int x = 0; x < 1280; x += 16) {
      auto c = p.at(x, y);
      colours.insert(static_cast<uint32_t>(c[0] << 16 | c[1] << 8 | c[2]));
    }
  EXPECT_GT(colours.size(), 50u) << "a rendered scene has many colours";
}

TEST_F(DesktopTest, AClickReachesTheButtonUnderItAndADragMovesTheStick) {
  DesktopOptions d;
  d.screenshot = std::filesystem::path();
  d.mute = true;
  d.frames = 12;
  // A click on the orange button (bottom centre), then a drag from the
  // joystick's centre (180, 540 from the top-left) 70 points to the right.
  d.mouse = {{1, 640, 620, true}, {2, 640, 620, false}, {5, 180, 540, true}, {7, 250, 540, true}};
  float horizontal = 0, vertical = 0;
  d.afterFrame = [&](long long frame) {
    if (frame == 9) {
      horizontal = engine::Input::of(session->engine()).axis("Horizontal");
      vertical = engine::Input::of(session->engine()).axis("Vertical");
    }
  };
  std::ostringstream err;
  ASSERT_EQ(runDesktop(*session, d, err), DesktopResult::Ok) << err.str();
  EXPECT_EQ(session->engine().events().count("test.play"), 1u);
  EXPECT_GT(horizontal, 0.5f);
  EXPECT_NEAR(vertical, 0.0f, 0.1f);
}

TEST(Mixer, SumsScalesOverlapsAndLoops) {
  Mixer m;
  auto clip = engine::AudioClip::make("click", 0.03);
  std::vector<float> out(2 * 512);
  m.startVoice(1, *clip, 1.0f, false, 1.0f);
  m.render(out.data(), 512);
  float single = 0;
  for (float s : out) single = std::max(single, std::abs(s));
  EXPECT_GT(single, 0.3f);
  EXPECT_LT(single, 0.71f) << "peaks below -3 dBFS";

  // Two one-shots of the same clip at once add up; half volume halves.
  Mixer two;
  two.startVoice(1, *clip, 0.5f, false, 1.0f);
  two.startVoice(2, *clip, 0.5f, false, 1.0f);
  std::vector<float> o2(2 * 512);
  two.render(o2.data(), 512);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(o2[i], out[i], 1e-5f);

  // A one-shot ends by itself; a loop keeps sounding.
  Mixer loop;
  loop.startVoice(1, *clip, 1.0f, false, 1.0f);
  loop.startVoice(2, *clip, 1.0f, true, 1.0f);
  for (int i = 0; i < 10; ++i) loop.render(out.data(), 512);
  EXPECT_EQ(loop.playingVoices(), 1u);
  loop.stopVoice(2);
  loop.render(out.data(), 512);
  loop.render(out.data(), 512);
  EXPECT_EQ(loop.playingVoices(), 0u);
  for (float s : out) EXPECT_EQ(s, 0.0f);
}

TEST(Mixer, ALongClipIsMadeOffTheGameThreadWhileItsVoiceWaitsSilent) {
  // A synthesiser held until the test lets it go, noting the thread it ran on.
  std::mutex lock;
  std::condition_variable changed;
  bool release = false;
  std::thread::id madeOn;
  auto held = [&](std::string_view name, double seconds, int rate) {
    std::unique_lock l(lock);
    madeOn = std::this_thread::get_id();
    changed.wait_for(l, std::chrono::seconds(20), [&] { return release; });
    return synthesise(name, seconds, rate);
  };
  auto music = engine::AudioClip::make("menuMusic", 48.0);
  Mixer m(held);
  std::vector<float> out(2 * 512);
  // A voice stopped before its samples are made never sounds; one started
  // after it, on the same clip, waits silent and then plays from the start.
  m.startVoice(1, *music, 1.0f, true, 1.0f);
  m.stopVoice(1);
  m.startVoice(2, *music, 1.0f, true, 1.0f);
  for (int block = 0; block < 3; ++block) {
    m.render(out.data(), 512);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(m.playingVoices(), 1u) << "the waiting voice counts as playing";
  }
  {
    std::lock_guard l(lock);
    release = true;
  }
  changed.notify_all();
  bool sounded = false;
  for (int block = 0; block < 4000 && !sounded; ++block) {
    m.render(out.data(), 512);
    sounded = std::any_of(out.begin(), out.end(), [](float v) { return v != 0.0f; });
    if (!sounded) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(sounded);
  EXPECT_NE(madeOn, std::this_thread::get_id());
  EXPECT_EQ(m.playingVoices(), 1u);
  const std::vector<float> expected = synthesise("menuMusic", 48.0, Mixer::kRate);
  for (size_t i = 0; i < 512; ++i) {
    ASSERT_FLOAT_EQ(out[2 * i], std::clamp(expected[i], -1.0f, 1.0f)) << i;
    ASSERT_FLOAT_EQ(out[2 * i + 1], out[2 * i]) << i;
  }
}

TEST(UrlOpener, OnlyWebAddresses) {
  for (const char* ok : {"https://example.org/privacy", "http://a.b/c?id=x"})
    EXPECT_TRUE(openableUrl(ok)) << ok;
  for (const char* bad :
       {"file:///etc/passwd", "javascript:alert(1)", "https://a b", "https://x\n", "", "https://"})
    EXPECT_FALSE(openableUrl(bad)) << bad;
}

}  // namespace
}  // namespace savanna::desktop

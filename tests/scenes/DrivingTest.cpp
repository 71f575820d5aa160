// The driving mode as a player meets it: the built "GamePlay" scene, its jeep
// steered through the virtual axes and its shipped layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "level/GamePlayScript.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "scenes/Appearance.h"
#include "scenes/DrivingScripts.h"

namespace scenestest {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float kStep = 1.0f / 60.0f;

float headingOf(const engine::Object& o) {
  Vec3 f = o.transform().forward();
  return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

Vec2 flat(Vec3 v) {
  return {v.x, v.z};
}
float dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}

// The game from its first launch, into the driving mode on layout `layout`
// (0-based), the first one through the menu's SAFARI DRIVE button.
struct Drive {
  Game g;
  engine::Object* jeep = nullptr;
  savanna::GamePlayScript* level = nullptr;

  explicit Drive(int layout = 0) {
    EXPECT_TRUE(g.tap("ConsentCanvas/ConsentPanel/AcceptButton"));
    EXPECT_TRUE(g.runUntilScene("MainMenuUI"));
    g.e.prefs().setInt(savanna::scenes::DrivingProgress::kDrivingLevelKey, layout);
    EXPECT_TRUE(g.tap("MenuCanvas/MainMenu/DrivingButton"));
    EXPECT_TRUE(g.runUntilScene("GamePlay"));
    g.frames(2);
    jeep = g.find("Jeep");
    level = g.e.findObjectOfType<savanna::GamePlayScript>();
  }
  void axes(float throttle, float steer) {
    engine::Input::of(g.e).setAxis("Vertical", throttle);
    engine::Input::of(g.e).setAxis("Horizontal", steer);
  }
};

// Yaw rate and ground speed held over a second of driving, after a second to settle.
TEST(Driving, TheJeepKeepsItsHeadingUnsteeredAndTurnsAtFullLockAsAJeepWould) {
  const struct {
    float throttle, steer;
  } cases[] = {{1.0f, 0.0f}, {0.3f, 0.0f},  {-1.0f, 0.0f}, {1.0f, 1.0f},
               {0.3f, 1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "throttle " << c.throttle << " steer " << c.steer);
    Drive d;
    ASSERT_TRUE(d.jeep);
    d.axes(c.throttle, c.steer);
    d.g.frames(30);
    const float h0 = headingOf(*d.jeep);
    const Vec2 p0 = flat(d.jeep->transform().position());
    d.g.frames(60);
    const float rate = std::remainder(headingOf(*d.jeep) - h0, 360.0f);  // degrees in 1 s
    const float speed = (flat(d.jeep->transform().position()) - p0).length();
    EXPECT_GT(speed, 1.0f);
    if (c.steer == 0.0f) {
      EXPECT_NEAR(rate, 0.0f, 0.1f);
      continue;
    }
    // Right lock turns right going forward and the nose left in reverse, as a car's does.
    EXPECT_EQ(rate > 0.0f, (c.steer > 0.0f) == (c.throttle > 0.0f)) << rate;
    const float omega = std::fabs(rate) * engine::kDeg2Rad;
    EXPECT_GE(std::fabs(rate), 20.0f) << "too slow for the road's bends";
    EXPECT_LE(std::fabs(rate), 70.0f);
    EXPECT_GE(speed / omega, 5.0f) << "a circle tighter than a jeep's";
    EXPECT_LE(speed * omega, 13.0f) << "more sideways pull than tyres hold";
  }
}

// A centre line sampled every metre, with the sideways shift that takes the
// jeep around each block on the road, followed by looking a few metres ahead.
class Autopilot {
 public:
  explicit Autopilot(const savanna::content::DrivingLayout& l) {
    for (size_t i = 1; i < l.road.size(); ++i) {
      Vec2 a = l.road[i - 1], b = l.road[i];
      int n = std::max(1, static_cast<int>((b - a).length()));
      for (int k = 0; k < n; ++k) {
        Vec2 dir = (b - a).normalized();
        path_.push_back(
            {a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)), {dir.y, -dir.x}});
      }
    }
    Vec2 last = l.road.back(), before = l.road[l.road.size() - 2];
    Vec2 dir = (last - before).normalized();
    path_.push_back({last, {dir.y, -dir.x}});
    std::vector<float> shift(path_.size(), 0.0f), weight(path_.size(), 0.0f);
    for (const savanna::content::Obstacle& ob : l.obstacles) {
      size_t at = nearest(ob.position, 0, path_.size());
      float side = dot(ob.position - path_[at].centre, path_[at].right);
      // Pass on the other side of the block's centre, clear of it by a metre.
      float clear = ob.size.x * 0.5f + 1.0f + 1.4f;
      float passAt = side + (side >= 0.0f ? -clear : clear);
      for (size_t i = 0; i < path_.size(); ++i) {
        float along = std::fabs(static_cast<float>(i) - static_cast<float>(at));
        float w = along <= 4.0f ? 1.0f : std::max(0.0f, 1.0f - (along - 4.0f) / 12.0f);
        if (w > weight[i]) {
          weight[i] = w;
          shift[i] = passAt * w;
        }
      }
    }
    for (size_t i = 0; i < path_.size(); ++i) path_[i].centre += path_[i].right * shift[i];
  }

  // Steers towards the path a few metres ahead of the jeep, slowing for a sharp bend.
  void drive(Drive& d) {
    Vec2 at = flat(d.jeep->transform().position());
    done_ = nearest(at, done_, std::min(path_.size(), done_ + 30));
    Vec2 aim = path_[std::min(path_.size() - 1, done_ + 7)].centre;
    float want = std::atan2(aim.x - at.x, aim.y - at.y) * engine::kRad2Deg;
    float off = std::remainder(want - headingOf(*d.jeep), 360.0f);
    d.axes(std::fabs(off) < 10.0f ? 0.7f : 0.35f, std::clamp(off / 15.0f, -1.0f, 1.0f));
  }

 private:
  struct Point {
    Vec2 centre;
    Vec2 right;  // the unit sideways to the right of the road's direction
  };
  size_t nearest(Vec2 p, size_t from, size_t to) const {
    size_t best = from;
    for (size_t i = from; i < to; ++i)
      if ((path_[i].centre - p).length() < (path_[best].centre - p).length()) best = i;
    return best;
  }
  std::vector<Point> path_;
  size_t done_ = 0;
};

TEST(Driving, EveryShippedLayoutIsDrivenToItsFlagBeforeTheClockRunsOut) {
  const auto& layouts = shippedContent().driving;
  ASSERT_FALSE(layouts.empty());
  for (size_t i = 0; i < layouts.size(); ++i) {
    SCOPED_TRACE(layouts[i].name);
    Drive d(static_cast<int>(i));
    ASSERT_TRUE(d.jeep && d.level);
    ASSERT_TRUE(d.g.find(layouts[i].name + "/Finish"));
    const float clock = d.level->levelTime;
    ASSERT_GT(clock, 0.0f);
    Autopilot pilot(layouts[i]);
    float driven = 0.0f;
    while (!d.g.find("DrivingHUD/CompleteDialog") && !d.g.find("DrivingHUD/FailDialog") &&
           driven < clock + 5.0f) {
      pilot.drive(d);
      d.g.frames(1);
      driven += kStep;
    }
    EXPECT_TRUE(d.g.find("DrivingHUD/CompleteDialog"))
        << "stopped at " << d.jeep->transform().position().x << ", "
        << d.jeep->transform().position().z << " after " << driven << " s";
    EXPECT_FALSE(d.g.find("DrivingHUD/FailDialog"));
    EXPECT_EQ(d.g.errors(), "");
  }
}

// Distance from `p` to the road's centre line.
float offRoad(const savanna::content::DrivingLayout& l, Vec2 p) {
  float best = 1e9f;
  for (size_t i = 1; i < l.road.size(); ++i) {
    Vec2 a = l.road[i - 1], ab = l.road[i] - a;
    float t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0f, 1.0f);
    best = std::min(best, (p - (a + ab * t)).length());
  }
  return best;
}

// What the renderer is given for a layout: a road surface along the whole
// route and no wider than it, and a flag either side of its end, clear of it.
TEST(Driving, EveryLayoutShowsItsRoadFromStartToFlag) {
  const auto& layouts = shippedContent().driving;
  for (size_t i = 0; i < layouts.size(); ++i) {
    const savanna::content::DrivingLayout& l = layouts[i];
    SCOPED_TRACE(l.name);
    Drive d(static_cast<int>(i));
    engine::Object* layout = d.g.find(l.name);
    ASSERT_TRUE(layout);
    std::vector<const engine::Object*> tiles, flags;
    for (auto* a : d.g.e.findObjectsOfType<savanna::scenes::Appearance>()) {
      if (!a->object().isChildOf(*layout)) continue;
      if (a->kind == savanna::scenes::Appearance::Kind::Road) tiles.push_back(&a->object());
      if (a->kind == savanna::scenes::Appearance::Kind::Flag) flags.push_back(&a->object());
    }
    const float w = l.roadWidth;
    auto onATile = [&](Vec2 p) {
      for (const engine::Object* t : tiles) {
        float half = t->getComponent<savanna::scenes::Appearance>()->scale * 0.5f + 0.01f;
        Vec3 local = t->transform().inverseTransformPoint({p.x, 0.0f, p.y});
        if (std::fabs(local.x) <= half && std::fabs(local.z) <= half) return true;
      }
      return false;
    };
    for (size_t k = 1; k < l.road.size(); ++k) {
      Vec2 a = l.road[k - 1], b = l.road[k], along = (b - a).normalized();
      Vec2 side{along.y, -along.x};
      for (float s = 0.0f; s <= (b - a).length(); s += 1.0f)
        for (float across : {-0.45f * w, 0.0f, 0.45f * w})
          ASSERT_TRUE(onATile(a + along * s + side * across))
              << "a gap " << s << " m into leg " << k;
    }
    for (const engine::Object* t : tiles) {
      float half = t->getComponent<savanna::scenes::Appearance>()->scale * 0.5f;
      for (Vec3 corner :
           {Vec3{half, 0, half}, Vec3{-half, 0, half}, Vec3{half, 0, -half}, Vec3{-half, 0, -half}})
        EXPECT_LE(offRoad(l, flat(t->transform().transformPoint(corner))), 0.75f * w) << t->path();
    }
    ASSERT_EQ(flags.size(), 2u);
    Vec2 end = l.road.back();
    for (const engine::Object* f : flags) {
      Vec2 at = flat(f->transform().position());
      EXPECT_LT((at - end).length(), w) << f->path();
      EXPECT_GT(offRoad(l, at), 0.5f * w + 0.5f) << f->path() << " stands on the road";
      EXPECT_GE(f->getComponent<savanna::scenes::Appearance>()->scale, 3.0f);
    }
  }
}

// The view swings round behind the jeep after a turn, so the road ahead shows.
TEST(Driving, TheCameraComesRoundBehindTheJeepAfterATurn) {
  Drive d;
  engine::Object* cam = d.g.find("Main Camera");
  ASSERT_TRUE(d.jeep && cam);
  d.axes(0.5f, 1.0f);
  d.g.frames(120);
  d.axes(0.5f, 0.0f);
  d.g.frames(120);
  const float turned =
      std::remainder(headingOf(*d.jeep) - headingOf(*d.g.find("Level1/Start")), 360.0f);
  EXPECT_GT(turned, 60.0f);
  EXPECT_NEAR(std::remainder(headingOf(*cam) - headingOf(*d.jeep), 360.0f), 0.0f, 5.0f);
  Vec3 back = d.jeep->transform().position() - cam->transform().position();
  EXPECT_NEAR(
      std::remainder(std::atan2(back.x, back.z) * engine::kRad2Deg - headingOf(*d.jeep), 360.0f),
      0.0f, 5.0f);
}

// The clock running out and the flag reached close together: whichever
// dialog comes first stays, and the other never shows, not even once game
// time runs again.
TEST(Driving, TheFirstOfTheFailureAndTheCompletionWins) {
  const struct {
    const char* name;
    float flagAfter;  // seconds from the clock running out to the jeep reaching the flag
    bool completes;
  } cases[] = {
      {"time out, then the flag", 0.5f, false},
      {"the flag, then time out", -0.5f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drive d;
    ASSERT_TRUE(d.jeep && d.level);
    Vec3 flag = d.g.find("Level1/Finish")->transform().position();
    // The clock stops counting once it is below 0.
    while (d.level->levelTime > std::max(0.0f, -c.flagAfter)) d.g.frames(1);
    if (c.flagAfter > 0.0f) d.g.frames(static_cast<int>(c.flagAfter / kStep));
    d.jeep->getComponent<engine::Rigidbody>()->setPosition({flag.x, 0.6f, flag.z});
    d.g.frames(180);
    EXPECT_EQ(d.g.e.timeScale(), 0.0);
    d.g.e.setTimeScale(1.0);
    d.g.frames(180);
    EXPECT_EQ(d.g.find("DrivingHUD/CompleteDialog") != nullptr, c.completes);
    EXPECT_EQ(d.g.find("DrivingHUD/FailDialog") != nullptr, !c.completes);
    EXPECT_EQ(d.level->isMissionComplete, c.completes);
    EXPECT_EQ(d.level->isGameOver, !c.completes);
  }
}

}  // namespace
}  // namespace scenestest

// What a fight shows: a mark at the crosshair when a blow lands, a short bar
// over a hurt animal, a banner on each kill ("ZEBRA 2 / 3") and a moment of
// slow motion on the level's last; for the player, red edges that deepen as
// health falls and flare on the side a bite or a shot came from, and on death
// a moment of slow motion and "YOU WERE KILLED" before the failure dialog.
//
// It only watches: the creatures' health, the player's health and the level
// controller's tallies, read after each frame's movement. Timers run on real
// time, so they hold during a slow-motion beat. A slow-motion beat ends by
// itself and never undoes a freeze that something else set meanwhile.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {
class Creature;
class Canvas;
}  // namespace engine

namespace savanna {

class CombatFeedback : public engine::Script {
 public:
  // The texts the player reads.
  static constexpr const char* kKilledText = "YOU WERE KILLED";

  engine::Ref<engine::Canvas> canvas;                // the HUD, for placing bars over animals
  engine::Ref<engine::Object> hitMarker;             // at the crosshair
  engine::Ref<engine::Text> killBanner;              // under the clock
  engine::Ref<engine::Text> deathBanner;             // centred
  std::array<engine::Ref<engine::Image>, 4> edges;   // left, right, top, bottom
  std::vector<engine::Ref<engine::Image>> hurtBars;  // over hurt animals: the pool

  float slowMotionScale = 0.3f;
  double slowMotionSeconds = 0.9;  // real time
  double bannerSeconds = 1.6;
  double markerSeconds = 0.18;
  double hurtBarSeconds = 3.0;
  double flareSeconds = 0.7;

  // The last banner shown (for tests and the driver).
  [[nodiscard]] const std::string& lastBanner() const { return lastBanner_; }
  // True during a beat of slow motion this feedback started (the time scale is then
  // slowMotionScale).
  [[nodiscard]] bool slowing() const { return slowing_; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void onLateFrame() override;

 private:
  struct Watched {
    engine::Ref<engine::Creature> creature;
    int health = 0;
    bool dead = false;
    double hurtUntil = 0;
  };
  void watchCreatures(double now);
  void watchPlayer(double now);
  void placeHurtBars(double now);
  void kill(engine::Creature& creature, double now);
  void slowMotion(double now);
  void endSlowMotion(double now);
  [[nodiscard]] int sideOfThreat(engine::Object& player) const;

  std::unordered_map<uint64_t, Watched> watched_;  // by object id
  double bannerUntil_ = 0, markerUntil_ = 0, slowUntil_ = 0;
  std::array<double, 4> flareUntil_{};
  float lastHealth_ = -1;
  bool deathShown_ = false, slowing_ = false;
  std::string lastBanner_;
};

}  // namespace savanna

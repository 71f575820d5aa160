// The autoplay bot: plays from first launch the way a player does, through the
// same virtual axes and buttons (joystick, attack, sprint, jump) and by tapping
// the same on-screen buttons, found by the operation they are bound to. It
// reads the scene (where the player and the animals are, what the level still
// asks for, what the dialogs say) but never calls into the game's scripts.
//
// It plays carefully: hurt, it breaks off and gets its health back, behind a
// rock or a tree from the hunters shooting at it and running from an animal
// charging it (a charger tires and falls behind), unless the foe at hand is
// one blow from falling or too fast to run from; of several biting at once it
// fights the one that falls soonest; and when the failure dialog
// suggests a stronger animal from the store (a level lost three times in a
// row), it goes home, buys that animal when it can afford it, equips it and
// plays on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace savanna::app {

class GameSession;

class AutoplayBot {
 public:
  // Called with one readable line per thing that happens.
  using Reporter = std::function<void(const std::string&)>;

  struct Options {
    int mission = 0;       // 0: the main menu's first mission button, 1: the second
    int levelsToPlay = 3;  // levels to finish (complete or fail) before the bot is done
  };

  explicit AutoplayBot(GameSession& session, Reporter report = {});
  AutoplayBot(GameSession& session, Options options, Reporter report);

  // Looks at the game and sets this frame's input (taps happen here too).
  void beforeFrame();
  // Lets go of every axis and button the bot holds.
  void release();
  // True once the bot has played the levels it set out to play.
  [[nodiscard]] bool finished() const { return finished_; }
  // True when a level failed or the bot got stuck.
  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] int levelsCompleted() const { return completed_; }
  [[nodiscard]] int levelsFailed() const { return failures_; }

 private:
  bool tap(const std::string& operation);
  void say(const std::string& line);
  void menus();
  void level();
  void steer(engine::Object& player);
  void watchLevel();
  // Breaks off to get health back; false when nothing needs doing.
  bool recover(engine::Object& player);
  // Sets the joystick toward a world direction (flat), at `scale` of full tilt.
  void drive(engine::Vec3 dir, float scale, bool sprint);
  void shop();

  GameSession& session_;
  Options options_;
  Reporter report_;
  std::string lastScene_;
  engine::Ref<engine::Object> levelController_;
  int cooldown_ = 0;
  uint64_t frame_ = 0;
  bool finished_ = false, failed_ = false;
  int completed_ = 0, failures_ = 0;
  // The level being played.
  bool inLevel_ = false, levelEnded_ = false, characterSaid_ = false;
  // The end dialog's button was pressed: the next scene is loading, press nothing more.
  bool resultTapped_ = false;
  std::map<std::string, std::string> panels_;  // objective panel path → text
  engine::Ref<engine::Object> target_;
  double targetSince_ = 0;
  engine::Vec3 lastPos_;
  double lastMoveCheck_ = 0;
  int unstick_ = 0;
  int attackHeld_ = 0;
  int sinceLastTap_ = 1000;
  bool recovering_ = false;
  // The store's animal the failure dialog suggested, until it is bought (or
  // cannot be) and equipped; and the ones already tried.
  std::string shopping_;
  int shopStep_ = 0;
  std::vector<std::string> shopped_;
  // Health lost this level, by what most likely dealt it (a biter at hand, or shots).
  std::map<std::string, float> hurtBy_;
  float lastHealth_ = -1.0f;
};

}  // namespace savanna::app

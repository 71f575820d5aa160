// The autoplay bot: plays from first launch the way a player does, through the
// same virtual axes and buttons (joystick, attack, jump, sprint) and by tapping
// the same on-screen buttons. It never calls into the game's scripts.
#pragma once

#include <functional>
#include <string>

namespace savanna::app {

class GameSession;

class AutoplayBot {
 public:
  // Called with one readable line per thing that happens.
  using Reporter = std::function<void(const std::string&)>;

  explicit AutoplayBot(GameSession& session, Reporter report = {});

  // Looks at the game and sets this frame's input (taps happen here too).
  void beforeFrame();
  // Lets go of every axis and button the bot holds.
  void release();
  // True once the bot has played the levels it set out to play.
  [[nodiscard]] bool finished() const { return finished_; }
  // True when the bot got stuck (nothing it could do for a long time).
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  bool tapOperation(const std::string& operation);
  void steer();

  GameSession& session_;
  Reporter report_;
  std::string lastScene_;
  int cooldown_ = 0;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace savanna::app

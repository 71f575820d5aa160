// The automation driver: one command per line in, one JSON line out for each.
// Log lines go to standard error. Commands and their answers are listed in
// the README ("Automation driver").
#pragma once

#include <algorithm>
#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace savanna::app {

class AutoplayBot;
class GameSession;

class Driver {
 public:
  // Limits on what a command may ask for: a wait of at most a million frames
  // (about 4.6 hours of game time), drags within a large screen, lines of at
  // most 64 KiB; answers quote at most kMaxEcho bytes of the input.
  static constexpr long long kMaxFrames = 1'000'000;
  static constexpr double kMaxSeconds = kMaxFrames / 60.0;
  static constexpr int kMaxDrag = 10'000;
  static constexpr size_t kMaxLine = 64 * 1024;
  static constexpr size_t kMaxEcho = 120;
  // The most actions one `monkey` run may take.
  static constexpr long long kMaxMonkeyActions = 10'000'000;

  explicit Driver(GameSession& session);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Runs one command line. Blank lines and comments answer nothing (null).
  [[nodiscard]] nlohmann::json execute(std::string_view line);
  // Runs every line of `in`, writing one JSON line per command to `out`.
  // Returns the number of commands that failed.
  int run(std::istream& in, std::ostream& out);

  // One frame of the game, with the bot's input first when it is on.
  void frame();

  // Lowers the caps on waits and monkey runs (a fuzzer keeps each input quick).
  void limit(long long maxFrames, long long maxActions) {
    maxFrames_ = std::min(maxFrames, kMaxFrames);
    maxActions_ = std::min(maxActions, kMaxMonkeyActions);
  }

 private:
  nlohmann::json dispatch(const std::string& command, std::string_view rest);
  nlohmann::json waitFor(std::string_view rest);
  nlohmann::json tapButton(std::string_view how, std::string_view what);

  [[nodiscard]] double maxSeconds() const { return static_cast<double>(maxFrames_) / 60.0; }

  GameSession& session_;
  std::unique_ptr<AutoplayBot> bot_;
  bool botOn_ = false;
  long long maxFrames_ = kMaxFrames;
  long long maxActions_ = kMaxMonkeyActions;
};

}  // namespace savanna::app

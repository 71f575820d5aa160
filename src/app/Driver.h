// The automation driver: one command per line in, one JSON line out for each.
// Log lines go to standard error. Commands and their answers are listed in
// the README ("Automation driver").
#pragma once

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

 private:
  nlohmann::json dispatch(const std::string& command, std::string_view rest);
  nlohmann::json waitFor(std::string_view rest);
  nlohmann::json tapButton(std::string_view how, std::string_view what);

  GameSession& session_;
  std::unique_ptr<AutoplayBot> bot_;
  bool botOn_ = false;
};

}  // namespace savanna::app

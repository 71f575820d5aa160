// `savanna --headless`: the game without a window on a fixed 60 Hz step, as
// fast as the machine allows, optionally played by the autoplay bot.
#pragma once

#include <iosfwd>
#include <optional>

namespace savanna::app {

class GameSession;

struct HeadlessOptions {
  bool autoplay = false;
  int mission = 0;                // the bot plays the main menu's first (0) or second (1) mission
  int levels = 3;                 // and stops after this many levels (complete or failed)
  std::optional<double> seconds;  // simulated seconds to run
  std::optional<long long> frames;
};

// Runs until the limits are reached or the game quits; with the bot and no
// limit, until the bot has nothing left to do. Returns the exit status.
int runHeadless(GameSession& session, const HeadlessOptions& options, std::ostream& out);

}  // namespace savanna::app

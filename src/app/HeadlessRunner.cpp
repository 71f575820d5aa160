/*
 * Steps a session in a bounded loop without a window, letting the bot act before each step, and
 * turns the outcome into an exit status.
 */
#include "app/HeadlessRunner.h"

#include <cmath>
#include <ostream>

#include "app/AutoplayBot.h"
#include "app/GameSession.h"

namespace savanna::app {

int runHeadless(GameSession& session, const HeadlessOptions& options, std::ostream& out) {
  long long limit = -1;
  if (options.frames) limit = *options.frames;
  if (options.seconds) {
    long long f = std::llround(*options.seconds / GameSession::kFrameStep);
    // With both limits given the shorter run wins: 600 frames and 5 seconds at 60 Hz stop after
    // 300.
    limit = limit < 0 ? f : std::min(limit, f);
  }
  AutoplayBot bot(session, AutoplayBot::Options{options.mission, options.levels},
                  [&out](const std::string& line) { out << line << '\n'
                                                        << std::flush; });
  for (long long i = 0; limit < 0 || i < limit; ++i) {
    if (session.quitRequested()) break;
    if (options.autoplay) {
      bot.beforeFrame();
      // Under a limit the game goes on stepping after the bot has finished.
      if (limit < 0 && bot.finished()) break;
    }
    session.step();
  }
  return options.autoplay && bot.failed() ? 1 : 0;
}

}  // namespace savanna::app
